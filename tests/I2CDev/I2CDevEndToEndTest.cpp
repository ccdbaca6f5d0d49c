/*
 * Runs DDC sessions from discovery down to the device calls, with the driver, the monitors and the
 * clock replaced. monitorOn() builds a connector and its adapter node in a fixture tree and serves
 * the node; sessions() then lets the directory find the links, so monitors have to be added before
 * it is called. The tests compare the session's reply, the monitor's features and log, and the
 * figures FakeI2CDev keeps for the node. They cover two adapters side by side, a bus held by
 * someone else, and an adapter number passed to another device.
 */
#include "DisplayEngine/AVServiceTransport.h"
#include "DisplayEngine/DDCSession.h"
#include "FakeI2CDev.h"
#include "Platform/Linux/DrmAVServiceDirectory.h"
#include "Platform/Linux/I2CDevLink.h"
#include "Platform/Simulated/SimulatedMonitor.h"
#include "Platform/Simulated/VirtualClock.h"
#include "Platform/SysfsTree.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Lumivane;
using namespace Lumivane::Testing;
using namespace std::chrono_literals;

namespace {

// Real I2CDevLinks found by the real directory in a fixture tree, talking to simulated monitors through
// the stand-in driver.
class I2CDevEndToEndTest : public testing::Test
{
protected:
    I2CDevEndToEndTest() { sysfs.mkdir("sys/class/i2c-dev"); }
    // Served nodes are process-wide, so without this they would carry over into the next test.
    ~I2CDevEndToEndTest() override { FakeI2CDev::reset(); }

    QByteArray node(int adapter) const
    {
        // Has to be spelled just as the link opens it, because FakeI2CDev matches paths byte for
        // byte.
        return QFile::encodeName(QDir(sysfs.root()).filePath(QStringLiteral("dev/i2c-%1").arg(adapter)));
    }

    // A connected connector whose "ddc" link names i2c-N, with a monitor answering on that adapter.
    std::shared_ptr<SimulatedMonitor> monitorOn(const QString& connector, int adapter)
    {
        const QString device = QStringLiteral("sys/devices/pci0000:00/i2c-%1").arg(adapter);
        sysfs.write(QStringLiteral("sys/class/drm/%1/status").arg(connector), "connected\n");
        sysfs.mkdir(device);
        sysfs.link(QStringLiteral("sys/class/drm/%1/ddc").arg(connector), device);
        // The node must exist as a file, since the real open and flock act on it.
        sysfs.write(QStringLiteral("dev/i2c-%1").arg(adapter), {});
        auto monitor = std::make_shared<SimulatedMonitor>(clock, connector);
        FakeI2CDev::serve(node(adapter), monitor);
        return monitor;
    }

    std::vector<std::unique_ptr<DDCSession>> sessions()
    {
        std::vector<std::unique_ptr<DDCSession>> found;
        for (const AVServiceTransport& link :
            AVServiceTransport::all(DrmAVServiceDirectory(clock, sysfs.root())))
            found.push_back(std::make_unique<DDCSession>(std::make_shared<AVServiceTransport>(link), clock));
        return found;
    }

    // What went over the adapter agrees with what the monitor saw, every message on its own descriptor
    // addressed to 0x37 under the bus lock, and no descriptor left open.
    static void expectWellFormedTraffic(const FakeI2CDev::Stats& stats, const SimulatedMonitor& monitor)
    {
        int monitorWrites = 0;
        int monitorReads = 0;
        for (const SimulatedMonitor::LogEntry& entry : monitor.log()) {
            EXPECT_EQ(entry.chipAddress, 0x37u);
            ++(entry.kind == SimulatedMonitor::LogEntry::Kind::Write ? monitorWrites : monitorReads);
        }
        // Without these two, a run with no traffic at all would pass the comparisons below.
        EXPECT_GT(stats.writes, 0);
        EXPECT_GT(stats.reads, 0);
        EXPECT_EQ(stats.writes, monitorWrites);
        EXPECT_EQ(stats.reads, monitorReads);
        // One address set for each message: 3 writes and 2 reads need 5 entries, so an address set
        // once and then reused would fail.
        EXPECT_EQ(stats.chipAddresses,
            std::vector<std::uint32_t>(std::size_t(stats.writes + stats.reads), I2CDevLink::ddcChipAddress));
        EXPECT_EQ(stats.unaddressedMessages, 0);
        EXPECT_EQ(stats.unlockedMessages, 0);
        EXPECT_GT(stats.opens, stats.writes + stats.reads) << "the bus lock opens the node too";
        // Checked while the sessions still exist, so a link may not keep its node open between
        // exchanges.
        EXPECT_EQ(stats.opens, stats.closes);
    }

    Testing::SysfsTree sysfs;
    VirtualClock clock;
};

} // namespace

TEST_F(I2CDevEndToEndTest, EachSessionTalksToItsOwnMonitor)
{
    const auto dp = monitorOn(QStringLiteral("card0-DP-1"), 4);
    const auto hdmi = monitorOn(QStringLiteral("card0-HDMI-A-1"), 5);
    // Differs from the 50 the other monitor reports, so a reply from the wrong adapter shows.
    hdmi->setFeature(0x10, { 20, 100, 0x00 });

    const auto found = sessions();
    ASSERT_EQ(found.size(), 2u);
    DDCSession& first = *found[0];
    DDCSession& second = *found[1];

    EXPECT_EQ(QCoro::waitFor(first.get(VCP::brightness)), DDCReply::value(50, 100));
    EXPECT_EQ(QCoro::waitFor(second.get(VCP::brightness)), DDCReply::value(20, 100));
    EXPECT_EQ(first.readsAreAnswered(), true);

    EXPECT_TRUE(QCoro::waitFor(first.set(VCP::brightness, 70)));
    EXPECT_EQ(dp->feature(0x10)->current, 70);
    EXPECT_EQ(hdmi->feature(0x10)->current, 20);

    EXPECT_EQ(QCoro::waitFor(second.setAndVerify(VCP::contrast, 40)), true);
    EXPECT_EQ(hdmi->feature(0x12)->current, 40);
    EXPECT_EQ(dp->feature(0x12)->current, 75);

    // Longer than one fragment: several requests at increasing offsets.
    ASSERT_GT(dp->capabilities().size(), 64);
    EXPECT_EQ(QCoro::waitFor(first.capabilities(48)), QString::fromLatin1(dp->capabilities()));

    {
        SCOPED_TRACE("card0-DP-1");
        expectWellFormedTraffic(FakeI2CDev::stats(node(4)), *dp);
    }
    {
        SCOPED_TRACE("card0-HDMI-A-1");
        expectWellFormedTraffic(FakeI2CDev::stats(node(5)), *hdmi);
    }
}

TEST_F(I2CDevEndToEndTest, AnotherToolsBusLockHoldsTheSessionOff)
{
    const auto monitor = monitorOn(QStringLiteral("card0-DP-1"), 4);
    const auto found = sessions();
    ASSERT_EQ(found.size(), 1u);

    // Another DDC/CI tool holds the bus: the session waits its second for it, then goes ahead.
    const int other = ::open(node(4).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // The lock is on this descriptor's own open file description, so it keeps the session's
    // descriptors out although they are in the same process.
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    Clock::Duration before = clock.monotonic();
    EXPECT_EQ(QCoro::waitFor(found[0]->get(VCP::brightness)), DDCReply::value(50, 100));
    EXPECT_GE(clock.monotonic() - before, 1s);

    // Once it is done, the bus is the session's at once.
    ::close(other);
    // Closing the only descriptor on that open file description dropped its flock.
    before = clock.monotonic();
    EXPECT_TRUE(QCoro::waitFor(found[0]->set(VCP::brightness, 10)));
    EXPECT_LT(clock.monotonic() - before, 1s);
    EXPECT_EQ(monitor->feature(0x10)->current, 10);
}

TEST_F(I2CDevEndToEndTest, AnAdapterNumberReusedAfterAHotplugIsNeverWritten)
{
    const auto unplugged = monitorOn(QStringLiteral("card0-DP-3"), 6);
    const auto found = sessions();
    ASSERT_EQ(found.size(), 1u);
    // Shows the link working first, so the failures below come from the change of adapter.
    EXPECT_TRUE(QCoro::waitFor(found[0]->get(VCP::brightness)).isValue());

    // The monitor's connector goes away with its adapter; a USB bridge registers next and gets i2c-6.
    ASSERT_TRUE(QDir(sysfs.path("sys/class/drm/card0-DP-3")).removeRecursively());
    const auto bystander = std::make_shared<SimulatedMonitor>(clock, QStringLiteral("usb-bridge"));
    // The node file keeps its path; only who answers changes, and the figures start again, so
    // those read below hold only what came after the swap.
    FakeI2CDev::serve(node(6), bystander);

    // 0 differs from the bystander's 50, so a stray write would show.
    EXPECT_FALSE(QCoro::waitFor(found[0]->set(VCP::brightness, 0)));
    EXPECT_EQ(QCoro::waitFor(found[0]->get(VCP::brightness)),
        DDCReply::transportFailed(I2CDevLink::adapterReplaced));
    EXPECT_TRUE(bystander->log().empty());
    EXPECT_EQ(bystander->feature(0x10)->current, 50);
    const FakeI2CDev::Stats stats = FakeI2CDev::stats(node(6));
    EXPECT_EQ(stats.writes + stats.reads, 0);
    EXPECT_TRUE(stats.chipAddresses.empty());
    // The link may open the node to look, but must close it again without setting an address.
    EXPECT_EQ(stats.opens, stats.closes);
}
