#include "Platform/Linux/I2CDevLink.h"

#include "Platform/Simulated/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace {

const QByteArray getBrightness("\x82\x01\x10\xAC", 4);

// Stand-ins for /dev/i2c-N that are no I2C adapters, so that nothing here reaches a real bus: opening
// works, the I2C_SLAVE ioctl fails.
class I2CDevLinkTest : public testing::Test
{
protected:
    I2CDevLinkTest() { EXPECT_TRUE(QDir(dir.path()).mkpath("dev")); }

    QString node(int adapter) const
    {
        return QDir(dir.path()).filePath(QStringLiteral("dev/i2c-%1").arg(adapter));
    }

    void makeRegularFile(int adapter) const
    {
        QFile file(node(adapter));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QByteArray contents(int adapter) const
    {
        QFile file(node(adapter));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    I2CDevLink link(int adapter)
    {
        return I2CDevLink(QStringLiteral("/sys/class/drm/card0-DP-1"), dir.path(), adapter, clock);
    }

    QTemporaryDir dir;
    VirtualClock clock;
};

TEST_F(I2CDevLinkTest, NamesItsConnectorAndAdapterNode)
{
    const I2CDevLink dev = link(4);
    EXPECT_EQ(dev.id(), QStringLiteral("/sys/class/drm/card0-DP-1"));
    EXPECT_EQ(dev.devicePath(), node(4));
}

TEST_F(I2CDevLinkTest, RefusesEveryChipAddressButTheMonitors)
{
    // Refused before anything is opened: the node does not exist, yet the status is not "calls missing".
    I2CDevLink dev = link(3);
    for (const std::uint32_t address : { 0x50u, 0x36u, 0x38u, 0xB7u, 0x6Eu }) {
        SCOPED_TRACE(address);
        EXPECT_EQ(dev.write(address, 0x51, getBrightness), I2CDevLink::refusedAddress);
        const I2CReadResult read = dev.read(address, 11);
        EXPECT_EQ(read.status, I2CDevLink::refusedAddress);
        EXPECT_TRUE(read.bytes.isEmpty());
    }
    EXPECT_NE(I2CDevLink::refusedAddress, I2CDevLink::callsMissing);
}

TEST_F(I2CDevLinkTest, AMissingNodeMeansTheCallsAreMissing)
{
    I2CDevLink dev = link(3);
    EXPECT_EQ(dev.write(0x37, 0x51, getBrightness), I2CDevLink::callsMissing);
    const I2CReadResult read = dev.read(0x37, 11);
    EXPECT_EQ(read.status, I2CDevLink::callsMissing);
    EXPECT_TRUE(read.bytes.isEmpty());
    EXPECT_FALSE(dev.lockBus(10ms));
}

TEST_F(I2CDevLinkTest, ANodeThatIsNoAdapterFailsWithTheIoctlsStatus)
{
    struct Case
    {
        const char* name;
        bool fifo;
    };
    for (const Case c : { Case { "regular file", false }, Case { "fifo", true } }) {
        SCOPED_TRACE(c.name);
        QFile::remove(node(5));
        if (c.fifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(node(5)).constData(), 0600), 0);
        else
            makeRegularFile(5);
        I2CDevLink dev = link(5);
        EXPECT_EQ(dev.write(0x37, 0x51, getBrightness), ENOTTY);
        const I2CReadResult read = dev.read(0x37, 11);
        EXPECT_EQ(read.status, ENOTTY);
        EXPECT_TRUE(read.bytes.isEmpty());
        if (!c.fifo) {
            EXPECT_TRUE(contents(5).isEmpty()) << "nothing may be written past a failed ioctl";
        }
    }
}

TEST_F(I2CDevLinkTest, TheBusLockIsExclusiveAndBounded)
{
    makeRegularFile(6);
    I2CDevLink first = link(6);
    I2CDevLink second = link(6);

    ASSERT_TRUE(first.lockBus(0ms));
    EXPECT_TRUE(first.lockBus(0ms)) << "already held";

    const Clock::Duration before = clock.monotonic();
    EXPECT_FALSE(second.lockBus(100ms));
    EXPECT_EQ(clock.monotonic() - before, 100ms) << "waited the whole bound, no longer";

    first.unlockBus();
    EXPECT_TRUE(second.lockBus(0ms));
    second.unlockBus();

    // Another tool's flock on the same node holds the link off too, until it is dropped.
    const int other = ::open(QFile::encodeName(node(6)).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    EXPECT_FALSE(first.lockBus(20ms));
    ::close(other);
    EXPECT_TRUE(first.lockBus(0ms));
}

TEST_F(I2CDevLinkTest, TheLockGoesWithTheLink)
{
    makeRegularFile(7);
    {
        I2CDevLink holder = link(7);
        ASSERT_TRUE(holder.lockBus(0ms));
    }
    I2CDevLink next = link(7);
    EXPECT_TRUE(next.lockBus(0ms));
}

} // namespace
