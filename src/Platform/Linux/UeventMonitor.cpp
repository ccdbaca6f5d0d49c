#include "UeventMonitor.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Lumivane {

namespace {

// The multicast group on which the kernel itself sends device events (udev re-sends on group 2).
constexpr unsigned kernelEventGroup = 1;

} // namespace

UeventMonitor::UeventMonitor(QObject* parent)
    : QObject(parent)
{ }

UeventMonitor::~UeventMonitor()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

std::unique_ptr<UeventMonitor> UeventMonitor::openKernelEvents()
{
    const int socket
        = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
    if (socket < 0)
        return nullptr;
    sockaddr_nl address {};
    address.nl_family = AF_NETLINK;
    address.nl_groups = kernelEventGroup;
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return nullptr;
    }

    auto monitor = std::make_unique<UeventMonitor>();
    monitor->m_socket = socket;
    monitor->m_notifier = new QSocketNotifier(socket, QSocketNotifier::Read, monitor.get());
    connect(monitor->m_notifier, &QSocketNotifier::activated, monitor.get(), &UeventMonitor::readPending);
    return monitor;
}

void UeventMonitor::readPending()
{
    // The kernel's events are far smaller than this; a longer datagram is cut and dropped.
    std::array<char, 8192> buffer {};
    for (;;) {
        sockaddr_nl sender {};
        iovec part { buffer.data(), buffer.size() };
        msghdr message {};
        message.msg_name = &sender;
        message.msg_namelen = sizeof sender;
        message.msg_iov = &part;
        message.msg_iovlen = 1;

        const ssize_t length = ::recvmsg(m_socket, &message, MSG_DONTWAIT);
        if (length < 0) {
            if (errno == EINTR)
                continue;
            return; // EAGAIN: drained; ENOBUFS: events were lost, and the next ones still come.
        }
        // Only the kernel (port 0) sends device events; anything else could be forged by a local process.
        if ((message.msg_flags & MSG_TRUNC) || message.msg_namelen != sizeof sender
            || sender.nl_family != AF_NETLINK || sender.nl_pid != 0)
            continue;
        if (const std::optional<Uevent> event = Uevent::parse(QByteArrayView(buffer.data(), length)))
            Q_EMIT eventReceived(*event);
    }
}

} // namespace Lumivane
