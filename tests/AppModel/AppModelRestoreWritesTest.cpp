#include "AppModelFixture.h"

#include <map>
#include <utility>

namespace Lumivane::Testing {
namespace {

using Write = std::pair<int, int>;

// The Set VCP Feature requests a monitor was sent, as code and value, in order.
std::vector<Write> writes(const SimulatedMonitor& monitor)
{
    std::vector<Write> found;
    for (const MonitorRequest& request : monitorRequests(monitor.log())) {
        if (request.opcode == 0x03)
            found.emplace_back(request.code, request.value);
    }
    return found;
}

// The Get VCP Feature requests a monitor was sent, counted per code.
std::map<int, int> reads(const SimulatedMonitor& monitor)
{
    std::map<int, int> found;
    for (const MonitorRequest& request : monitorRequests(monitor.log())) {
        if (request.opcode == 0x01)
            ++found[request.code];
    }
    return found;
}

// The ways saved levels go back on a monitor.
enum class Restore
{
    // The launch after a quit that could not write them.
    launch,
    wake,
    replug,
};

// What the monitor holds when the levels go back.
enum class Holding
{
    saved,
    otherContrast,
    // Takes writes, answers no reads.
    writeOnly,
};

struct RestoreCase
{
    const char* name;
    Restore restore;
    Holding holding;
    std::vector<Write> sent;
};

void PrintTo(const RestoreCase& c, std::ostream* out)
{
    *out << c.name;
}

class RestoreWritesTest : public AppModelTest, public testing::WithParamInterface<RestoreCase>
{
};

// Saved brightness 0.503 goes out as 50 of 100, which the monitor already shows.
TEST_P(RestoreWritesTest, OnlyLevelsTheMonitorDoesNotHoldAreWritten)
{
    const RestoreCase& c = GetParam();
    const auto monitor = addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    const QString key = keyOf(modelA);
    refresh();
    LumivaneSettings settings = model().settings();
    settings.restoreDelaySeconds = 0;
    settings.update(key, [&](DisplaySettings& s) {
        s.brightness = 0.503;
        s.contrast = 0.75;
        s.volume = 0.3;
        s.levelsToPutBack = c.restore == Restore::launch;
    });
    model().setSettings(settings);
    ASSERT_TRUE(model().saveSettings());
    if (c.restore == Restore::replug) {
        unplug(1);
        refresh();
    }
    if (c.holding == Holding::otherContrast)
        monitor->setFeature(0x12, { 60, 100, 0 });
    if (c.holding == Holding::writeOnly)
        monitor->setFault(SimulatedMonitor::Fault::WriteOnly);
    monitor->clearLog();

    switch (c.restore) {
    case Restore::launch:
        restartModel();
        refresh();
        EXPECT_EQ(events(QStringLiteral("put-back-after-quit")).size(), 1u);
        EXPECT_FALSE(model().settings().settings(key).levelsToPutBack);
        break;
    case Restore::wake:
        QCoro::waitFor(model().restoreAfterWake());
        ASSERT_FALSE(activityEntries().empty());
        EXPECT_EQ(activityEntries().back().detail, QStringLiteral("Put 1 display back after sleep."));
        break;
    case Restore::replug:
        replug(1, QStringLiteral("Monitor A"));
        refresh();
        EXPECT_EQ(events(QStringLiteral("restored-after-replug")).size(), 1u);
        break;
    }

    EXPECT_EQ(writes(*monitor), c.sent);
    // The refresh's reading of each level is what the restore compares with.
    if (c.holding != Holding::writeOnly) {
        EXPECT_EQ(reads(*monitor), (std::map<int, int> { { 0x10, 1 }, { 0x12, 1 }, { 0x62, 1 } }));
    }
    ASSERT_EQ(model().rows().size(), 1u);
    const DisplayRow& row = model().rows()[0];
    EXPECT_EQ(row.brightness, 0.503);
    EXPECT_EQ(row.contrast, 0.75);
    EXPECT_EQ(row.volume, 0.3);
    EXPECT_EQ(model().settings().settings(key).brightness, 0.503);
    EXPECT_TRUE(model().drainingLevels().empty());
}

std::vector<RestoreCase> restoreCases()
{
    const std::vector<Write> all { { 0x10, 50 }, { 0x12, 75 }, { 0x62, 30 } };
    return {
        { "launchHeld", Restore::launch, Holding::saved, {} },
        { "launchOtherContrast", Restore::launch, Holding::otherContrast, { { 0x12, 75 } } },
        { "launchWriteOnly", Restore::launch, Holding::writeOnly, all },
        { "wakeHeld", Restore::wake, Holding::saved, {} },
        { "wakeOtherContrast", Restore::wake, Holding::otherContrast, { { 0x12, 75 } } },
        { "wakeWriteOnly", Restore::wake, Holding::writeOnly, all },
        { "replugHeld", Restore::replug, Holding::saved, {} },
        { "replugOtherContrast", Restore::replug, Holding::otherContrast, { { 0x12, 75 } } },
        { "replugWriteOnly", Restore::replug, Holding::writeOnly, all },
    };
}

INSTANTIATE_TEST_SUITE_P(Table, RestoreWritesTest, testing::ValuesIn(restoreCases()),
    [](const testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Lumivane::Testing
