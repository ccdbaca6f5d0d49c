/*
 * Carries a signal's number from the handler into the event loop through a socket pair. onSignal
 * writes it as one byte to writeEnd, the notifier watching readEnd fires, and readSignals emits
 * quitRequested for each byte read.
 */
#include "QuitSignals.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Lumivane {

namespace {

// The handler can reach nothing but these; -1 while no QuitSignals exists.
volatile sig_atomic_t writeEnd = -1;
int readEnd = -1;

extern "C" void onSignal(int number)
{
    // write may change errno, and the interrupted code may be about to read its own value.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    if (writeEnd >= 0) [[maybe_unused]]
        const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent)
    : QObject(parent)
{
    // A second instance stays without a notifier, so its destructor leaves the first one's
    // handlers and sockets alone.
    if (writeEnd >= 0)
        return;
    std::array<int, 2> pair {};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair.data()) != 0)
        return;
    readEnd = pair[0];
    writeEnd = pair[1];
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &m_previousTerm);
    ::sigaction(SIGINT, &action, &m_previousInt);
    m_notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignals);
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    ::sigaction(SIGTERM, &m_previousTerm, nullptr);
    ::sigaction(SIGINT, &m_previousInt, nullptr);
    const int write = writeEnd;
    // Cleared before the close, so that onSignal finds -1 rather than a closed descriptor.
    writeEnd = -1;
    ::close(write);
    ::close(readEnd);
    readEnd = -1;
}

void QuitSignals::readSignals()
{
    unsigned char byte = 0;
    // The socket does not block, so read fails once it is empty and ends the loop.
    while (::read(readEnd, &byte, 1) == 1)
        Q_EMIT quitRequested(byte);
}

} // namespace Lumivane
