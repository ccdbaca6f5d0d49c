/*
 * Carries DDC/CI bytes to and from a monitor through its I2C adapter's device node. write and read
 * check the chip address and then use openAddressed, which selects the chip on the descriptor that
 * openDevice has opened and checked against the connector; it closes again when the call returns.
 * lockBus uses openDevice alone and keeps the descriptor in m_lockFd until unlockBus or
 * destruction. write and read neither take nor check that lock, so keeping other programs out of
 * an exchange is up to the caller.
 */
#include "I2CDevLink.h"

#include "DrmDDCAdapter.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace Lumivane {

namespace {

constexpr auto lockRetryInterval = std::chrono::milliseconds(5);

// Repeats a system call that a signal cut short. Any other failure returns at once with errno
// still set for the caller.
template<typename Call>
auto retryOnInterrupt(Call call)
{
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

} // namespace

I2CDevLink::I2CDevLink(QString id, const QString& root, int adapter, Clock& clock)
    : m_id(std::move(id))
    , m_root(root)
    , m_adapter(adapter)
    , m_devicePath(QFile::encodeName(QDir(root).filePath(QStringLiteral("dev/i2c-%1").arg(adapter))))
    , m_clock(clock)
{ }

I2CDevLink::~I2CDevLink() = default;

QString I2CDevLink::id() const
{
    return m_id;
}

QString I2CDevLink::busID() const
{
    return devicePath();
}

QString I2CDevLink::devicePath() const
{
    return QFile::decodeName(m_devicePath);
}

I2CDevLink::Opened I2CDevLink::openDevice() const
{
    Opened opened;
    opened.fd
        = UniqueFd(retryOnInterrupt([&] { return ::open(m_devicePath.constData(), O_RDWR | O_CLOEXEC); }));
    if (!opened.fd.isValid()) {
        // A missing node has two causes with their own statuses; any other failure keeps its
        // errno.
        if (errno != ENOENT)
            opened.status = errno;
        else
            opened.status = isI2CDevLoaded(m_root) ? adapterGone : driverMissing;
        return opened;
    }
    // Held open, adapter N stays registered: if the connector names it now, it is the connector's.
    if (drmDDCAdapter(m_id) != m_adapter) {
        opened.status = adapterReplaced;
        opened.fd.reset();
    }
    return opened;
}

I2CDevLink::Opened I2CDevLink::openAddressed() const
{
    Opened opened = openDevice();
    // I2C_SLAVE, unlike I2C_SLAVE_FORCE, fails with EBUSY when a kernel driver has claimed the
    // address. The errno is saved before the reset, since closing may change it.
    if (opened.fd.isValid() && ::ioctl(opened.fd.get(), I2C_SLAVE, long(ddcChipAddress)) < 0) {
        opened.status = errno;
        opened.fd.reset();
    }
    return opened;
}

std::int32_t I2CDevLink::write(std::uint32_t chipAddress, std::uint8_t dataAddress, const QByteArray& bytes)
{
    if (chipAddress != ddcChipAddress)
        return refusedAddress;
    const Opened device = openAddressed();
    if (!device.fd.isValid())
        return device.status;

    // The data address goes first on the wire, right after the chip's write address: one I2C message.
    QByteArray message;
    message.reserve(bytes.size() + 1);
    // Three bytes after the data address make one message of four.
    message.append(char(dataAddress));
    message.append(bytes);
    const ssize_t written = retryOnInterrupt(
        [&] { return ::write(device.fd.get(), message.constData(), size_t(message.size())); });
    if (written < 0)
        return errno;
    // A short write means the message did not go out whole, so it is reported as EIO.
    return written == message.size() ? 0 : EIO;
}

I2CReadResult I2CDevLink::read(std::uint32_t chipAddress, int count)
{
    if (chipAddress != ddcChipAddress)
        return { refusedAddress, {} };
    if (count < 0)
        return { EINVAL, {} };
    const Opened device = openAddressed();
    if (!device.fd.isValid())
        return { device.status, {} };

    // A plain read: writing a sub-address first would start another DDC/CI message.
    QByteArray buffer(count, '\0');
    const ssize_t received
        = retryOnInterrupt([&] { return ::read(device.fd.get(), buffer.data(), size_t(buffer.size())); });
    if (received < 0)
        return { errno, buffer };
    return { 0, buffer };
}

bool I2CDevLink::lockBus(std::chrono::milliseconds wait)
{
    std::lock_guard guard(m_lockMutex);
    // The lock is not counted: a second call succeeds at once, and a single unlockBus releases it.
    if (m_lockFd.isValid())
        return true;
    Opened device = openDevice();
    if (!device.fd.isValid())
        return false;

    const Clock::Duration deadline = m_clock.monotonic() + wait;
    for (;;) {
        // Tried before the clock is looked at, so a wait of zero still makes one attempt.
        if (retryOnInterrupt([&] { return ::flock(device.fd.get(), LOCK_EX | LOCK_NB); }) == 0) {
            m_lockFd = std::move(device.fd);
            return true;
        }
        if (errno != EWOULDBLOCK)
            return false;
        const Clock::Duration now = m_clock.monotonic();
        if (now >= deadline)
            return false;
        // The last sleep is cut to the time left: a wait of 12 ms tries at about 0, 5, 10 and 12
        // ms.
        m_clock.sleepFor(std::min<Clock::Duration>(lockRetryInterval, deadline - now));
    }
}

void I2CDevLink::unlockBus()
{
    std::lock_guard guard(m_lockMutex);
    // Closing the only descriptor of the open file releases its flock.
    m_lockFd.reset();
}

} // namespace Lumivane
