/*
 * Checks that an I2C link talks to the monitor's address alone, on an adapter that still belongs
 * to its connector, and that its bus lock excludes other holders. An access passes several gates:
 * the chip address, opening the node, the connector's current adapter, then the ioctl. The first
 * gate that fails supplies the status, so the status a test expects also tells how far the access
 * got. The fixture's files let the earlier gates pass while the ioctl fails, and its virtual clock
 * measures how long a lock was waited for.
 */
#include "Platform/Linux/I2CDevLink.h"

#include "Platform/Simulated/VirtualClock.h"
#include "SysfsTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace {

const QByteArray getBrightness("\x82\x01\x10\xAC", 4);

// Stand-ins for /dev/i2c-N that are no I2C adapters, so that nothing here reaches a real bus: opening
// works, the I2C_SLAVE ioctl fails. The connector card0-DP-1 names the adapter of the last link made.
class I2CDevLinkTest : public testing::Test
{
protected:
    // The i2c-dev class folder marks the driver as loaded, so a test about a missing driver has to
    // remove it.
    I2CDevLinkTest()
    {
        sysfs.mkdir("dev");
        sysfs.mkdir("sys/class/i2c-dev");
    }

    QString node(int adapter) const { return sysfs.path(QStringLiteral("dev/i2c-%1").arg(adapter)); }
    QString connector() const { return sysfs.path("sys/class/drm/card0-DP-1"); }

    // The connector's "ddc" link now names i2c-N.
    void attach(int adapter) const
    {
        const QString device = QStringLiteral("sys/devices/pci0000:00/i2c-%1").arg(adapter);
        sysfs.mkdir(device);
        sysfs.mkdir("sys/class/drm/card0-DP-1");
        // A symbolic link cannot be created over an existing name, so an earlier one has to go
        // first.
        QFile::remove(connector() + "/ddc");
        sysfs.link("sys/class/drm/card0-DP-1/ddc", device);
    }

    // Creates the node or empties an existing one, so contents() afterwards shows whatever a link
    // wrote.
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

    // Attaches first, so the new link starts out matching its connector. There is one connector
    // for all links: a call with another adapter takes it away from links made earlier.
    I2CDevLink link(int adapter)
    {
        attach(adapter);
        return I2CDevLink(connector(), sysfs.root(), adapter, clock);
    }

    Testing::SysfsTree sysfs;
    VirtualClock clock;
};

// The id is the connector's path, while the bus is named by the node, so two links on one adapter
// have the same busID.
TEST_F(I2CDevLinkTest, NamesItsConnectorAndAdapterNode)
{
    const I2CDevLink dev = link(4);
    EXPECT_EQ(dev.id(), connector());
    EXPECT_EQ(dev.devicePath(), node(4));
    EXPECT_EQ(dev.busID(), node(4));
}

TEST_F(I2CDevLinkTest, RefusesEveryChipAddressButTheMonitors)
{
    // Refused before anything is opened: the node does not exist, yet the status is not "adapter gone".
    I2CDevLink dev = link(3);
    // The accepted address is 0x37, and it is compared whole: 0x6E is 0x37 shifted left by one
    // bit, and 0xB7 has 0x37 in its low seven bits, yet both are refused.
    for (const std::uint32_t address : { 0x50u, 0x36u, 0x38u, 0xB7u, 0x6Eu }) {
        SCOPED_TRACE(address);
        EXPECT_EQ(dev.write(address, 0x51, getBrightness), I2CDevLink::refusedAddress);
        const I2CReadResult read = dev.read(address, 11);
        EXPECT_EQ(read.status, I2CDevLink::refusedAddress);
        EXPECT_TRUE(read.bytes.isEmpty());
    }
    EXPECT_NE(I2CDevLink::refusedAddress, I2CDevLink::adapterGone);
}

TEST_F(I2CDevLinkTest, AMissingNodeTellsAMissingDriverFromAnAdapterThatWentAway)
{
    struct Case
    {
        const char* name;
        bool driverLoaded;
        std::int32_t expected;
    };
    // The order matters little to the link but much to the tree: the first case deletes the class
    // folder, so the second has to make it again.
    for (const Case c : { Case { "i2c-dev not loaded", false, I2CDevLink::driverMissing },
             Case { "adapter unregistered with its connector", true, I2CDevLink::adapterGone } }) {
        SCOPED_TRACE(c.name);
        if (c.driverLoaded)
            sysfs.mkdir("sys/class/i2c-dev");
        else
            ASSERT_TRUE(QDir(sysfs.path("sys/class/i2c-dev")).removeRecursively());
        // No node is made for adapter 3 in either case. The class folder alone decides which
        // status is given.
        I2CDevLink dev = link(3);
        EXPECT_EQ(dev.write(0x37, 0x51, getBrightness), c.expected);
        const I2CReadResult read = dev.read(0x37, 11);
        EXPECT_EQ(read.status, c.expected);
        EXPECT_TRUE(read.bytes.isEmpty());
        EXPECT_FALSE(dev.lockBus(10ms));
    }

    // Neither is taken for an I/O error or any other errno value.
    const std::int32_t own[]
        = { I2CDevLink::driverMissing, I2CDevLink::adapterGone, I2CDevLink::adapterReplaced };
    for (const std::int32_t status : own) {
        // errno values are positive, so a negative status cannot be mistaken for one.
        EXPECT_LT(status, 0);
        EXPECT_NE(status, EIO);
        // Each status occurs once in the array, so the three can be told apart.
        EXPECT_EQ(std::count(std::begin(own), std::end(own), status), 1);
    }
}

TEST_F(I2CDevLinkTest, ANodeNoLongerTheConnectorsIsNeverWritten)
{
    // After a hotplug the kernel gives N to the next adapter that registers: another monitor's bus or a
    // USB bridge. The link made for the old connector must then send nothing at all.
    struct Case
    {
        // Each change is made after the link exists, so a check at construction would miss it. The
        // connector has to be looked at when the link is used.
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        { "connector now on another adapter", [this] { attach(9); } },
        { "connector gone", [this] { ASSERT_TRUE(QDir(connector()).removeRecursively()); } },
        { "ddc link to no adapter",
            [this] {
                QFile::remove(connector() + "/ddc");
                // This target exists but is not named i2c-N, so the connector no longer names an
                // adapter.
                sysfs.link("sys/class/drm/card0-DP-1/ddc", "sys/devices/pci0000:00");
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(node(4));
        makeRegularFile(4);
        // link() attaches the connector to adapter 4 again, which repairs what the case before it
        // changed.
        I2CDevLink dev = link(4);
        c.change();
        // Twice, because a refused write must not let the next one through.
        for (int copy = 0; copy < 2; ++copy)
            EXPECT_EQ(dev.write(0x37, 0x51, getBrightness), I2CDevLink::adapterReplaced);
        const I2CReadResult read = dev.read(0x37, 11);
        EXPECT_EQ(read.status, I2CDevLink::adapterReplaced);
        EXPECT_TRUE(read.bytes.isEmpty());
        EXPECT_FALSE(dev.lockBus(0ms)) << "nor is another bus locked";
        // The node could be opened and written all along; an empty file shows that the link held
        // back.
        EXPECT_TRUE(contents(4).isEmpty());
    }
}

TEST_F(I2CDevLinkTest, AnAdapterFoundAsTheConnectorsChildCounts)
{
    // DisplayPort connectors show their AUX channel's adapter as a child instead of a "ddc" link.
    makeRegularFile(8);
    // attach() is not called, so there is no "ddc" link and this child folder is the one sign of
    // the adapter. If it did not count, the status would be adapterReplaced and not ENOTTY.
    sysfs.mkdir("sys/class/drm/card0-DP-1/i2c-8");
    I2CDevLink dev(connector(), sysfs.root(), 8, clock);
    EXPECT_EQ(dev.write(0x37, 0x51, getBrightness), ENOTTY) << "opened, checked, then refused by the ioctl";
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
        // The regular file of the first case has to give way before a pipe can take the name.
        QFile::remove(node(5));
        if (c.fifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(node(5)).constData(), 0600), 0);
        else
            makeRegularFile(5);
        I2CDevLink dev = link(5);
        // ENOTTY is the errno of a file that does not know the ioctl, and the link passes it on
        // unchanged. In the pipe's case, getting here also shows that opening it did not wait for
        // another process.
        EXPECT_EQ(dev.write(0x37, 0x51, getBrightness), ENOTTY);
        const I2CReadResult read = dev.read(0x37, 11);
        EXPECT_EQ(read.status, ENOTTY);
        EXPECT_TRUE(read.bytes.isEmpty());
        // The pipe is left out because opening it for reading would wait for a writer.
        if (!c.fifo) {
            EXPECT_TRUE(contents(5).isEmpty()) << "nothing may be written past a failed ioctl";
        }
    }
}

TEST_F(I2CDevLinkTest, TheBusLockIsExclusiveAndBounded)
{
    makeRegularFile(6);
    // Two links to one node in one process: the lock has to hold between links, not just between
    // processes.
    I2CDevLink first = link(6);
    I2CDevLink second = link(6);

    ASSERT_TRUE(first.lockBus(0ms));
    // Locking again succeeds without nesting: the single unlockBus below frees the bus for the
    // second link.
    EXPECT_TRUE(first.lockBus(0ms)) << "already held";

    // Measured on the virtual clock, so the comparison can be exact.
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
    // The lock is held by a plain flock, so the link cooperates with programs that know nothing of
    // it.
    EXPECT_FALSE(first.lockBus(20ms));
    ::close(other);
    EXPECT_TRUE(first.lockBus(0ms));
}

TEST_F(I2CDevLinkTest, TheLockGoesWithTheLink)
{
    makeRegularFile(7);
    {
        // Leaves its scope without unlockBus, so the destructor has to release the lock, or the
        // bus would stay blocked for the next link.
        I2CDevLink holder = link(7);
        ASSERT_TRUE(holder.lockBus(0ms));
    }
    I2CDevLink next = link(7);
    EXPECT_TRUE(next.lockBus(0ms));
}

} // namespace
