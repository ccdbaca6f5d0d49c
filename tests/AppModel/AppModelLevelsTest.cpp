/*
 * Checks how brightness, contrast and volume travel from a request to the monitor, the rows, the
 * settings, the activity log and the on-screen display. Requests made with drag() and step() go
 * through a queue per display and level, which the tests hold up by closing a monitor's gate and
 * watch through drainingLevels(). Calls such as setBrightness() and toggleMute() are awaited
 * directly. Other tests cover software dimming, changes made outside the program, and what is
 * saved and written around a quit. Virtual time drives the delays, while pumpEvents() and
 * runUntil() let queued work proceed.
 */
#include "AppModelFixture.h"
#include "Platform/StartTask.h"

#include <QFile>

namespace Lumivane::Testing {
namespace {

using State = Capability::State;
using LevelsTest = AppModelTest;

constexpr std::uint16_t modelD = 0xD004;
// The panel's display number, kept apart from the monitors, which count from 1.
constexpr std::uint32_t panel = 10;

// Must be built from the same vendor, product and serial as the EDID in addPanel(), and with the
// built-in flag set, or the key matches no row.
QString panelKey()
{
    return DisplayIdentity { 0x09E5, 0x0771, 0, {}, true, 0 }.key();
}

TEST_F(LevelsTest, TheQueueWritesTheFirstValueThenOnlyTheNewestWithItsFlags)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"));
    refresh();
    LumivaneSettings settings = model().settings();
    settings.syncBrightness = true;
    model().setSettings(settings);
    monitors[1]->clearLog();
    monitors[2]->clearLog();

    // The closed gate keeps the first write in flight, so that what happens to later values can be
    // observed.
    gates[1]->close();
    const QString key = keyOf(modelA);
    model().drag(PresetLevel::brightness, 0.1, key, true, false);
    // The first value must have reached the bus before the next drag. Until then a newer value
    // could replace it, and 10 would be missing from the writes.
    ASSERT_TRUE(runUntil([&] { return gates[1]->waiting() > 0; }));
    for (const double value : { 0.2, 0.3, 0.4 })
        model().drag(PresetLevel::brightness, value, key, true, false);
    // The newest value carries its own flags: no sync.
    model().drag(PresetLevel::brightness, 0.5, key, false, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(gates[1]->waiting(), 1) << "one write in flight per display and level";
    // The requested level and the pending one are both the newest value. 0.2 to 0.4 have been
    // replaced and are not written at all.
    EXPECT_EQ(model().requestedLevels().at(levelKey(key, PresetLevel::brightness)), 0.5);
    EXPECT_EQ(model().pendingLevels().at(levelKey(key, PresetLevel::brightness)),
        (AppModel::PendingLevel { 0.5, false, false }));

    gates[1]->open();
    ASSERT_TRUE(runUntil([&] { return model().drainingLevels().empty(); }));
    // 0.1 and 0.5 on the monitor's scale of 100 give 10 and 50.
    EXPECT_EQ(setValues(*monitors[1], 0x10), (std::vector<std::uint16_t> { 10, 50 }));
    // The first value synced B; the last did not.
    EXPECT_EQ(setValues(*monitors[2], 0x10), (std::vector<std::uint16_t> { 10 }));
    EXPECT_TRUE(model().requestedLevels().empty());
    EXPECT_TRUE(model().pendingLevels().empty());
    EXPECT_EQ(model().rows()[0].brightness, 0.5);
}

// A refresh that starts reading while a drag's first level is on a slow bus waits: the drag's newest level
// goes out right after the first, and the reads follow.
TEST_F(LevelsTest, ADraggedLevelGoesOutAheadOfReadsQueuedMeanwhile)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    monitors[1]->clearLog();
    const QString key = keyOf(modelA);

    gates[1]->close();
    model().drag(PresetLevel::brightness, 0.2, key, false, false);
    ASSERT_TRUE(runUntil([&] { return gates[1]->waiting() > 0; }));
    bool refreshed = false;
    // Started as a task instead of through the fixture's refresh(), which would wait here for
    // reads that cannot pass until this same thread opens the gate.
    startTask(&model(), [&]() -> QCoro::Task<> {
        co_await model().refresh(false, true);
        refreshed = true;
    });
    // Lets the refresh get as far as it can before the second drag, so that the drag really is the
    // later request.
    QCoreApplication::processEvents();
    model().drag(PresetLevel::brightness, 0.8, key, false, false);
    gates[1]->open();
    ASSERT_TRUE(runUntil([&] { return refreshed && model().drainingLevels().empty(); }));

    std::vector<std::pair<int, int>> order;
    for (const MonitorRequest& request : monitorRequests(monitors[1]->log()))
        order.emplace_back(request.opcode, request.code);
    // 0x03 sets a value and 0x01 asks for one. Both brightness writes must come before the reads
    // of brightness (0x10), volume (0x62) and contrast (0x12). A read between the writes would
    // have brought back the older level.
    const std::vector<std::pair<int, int>> expected { { 0x03, 0x10 }, { 0x03, 0x10 }, { 0x01, 0x10 },
        { 0x01, 0x62 }, { 0x01, 0x12 } };
    EXPECT_EQ(order, expected);
    EXPECT_EQ(setValues(*monitors[1], 0x10), (std::vector<std::uint16_t> { 20, 80 }));
    EXPECT_EQ(model().rows()[0].brightness, 0.8);
}

TEST_F(LevelsTest, FiveKeyStepsGiveTwoWritesCountingFromTheRequestedLevel)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    monitors[1]->clearLog();
    const QString key = keyOf(modelA);

    gates[1]->close();
    model().step(PresetLevel::brightness, 0.0625, key);
    ASSERT_TRUE(runUntil([&] { return gates[1]->waiting() > 0; }));
    // These four steps arrive while the first write is held, so they add up on the requested level
    // and not on the row, which still shows the old one.
    for (int i = 0; i < 4; ++i)
        model().step(PresetLevel::brightness, 0.0625, key);
    gates[1]->open();
    ASSERT_TRUE(runUntil([&] { return model().drainingLevels().empty(); }));
    // The monitor starts at 0.5. The first step asks for 0.5625, written as 56, and four more
    // steps reach 0.8125, written as 81.
    EXPECT_EQ(setValues(*monitors[1], 0x10), (std::vector<std::uint16_t> { 56, 81 }));
    // Five presses give two readings, one for each write that went out.
    ASSERT_EQ(hud.shown.size(), 2u);
    EXPECT_EQ(hud.shown[1].reading.symbol, QStringLiteral("sun.max.fill"));
    EXPECT_DOUBLE_EQ(hud.shown[1].reading.value, 0.8125);

    // Once drained, a step counts from the row again.
    model().step(PresetLevel::brightness, -0.0625, key);
    ASSERT_TRUE(runUntil([&] { return model().drainingLevels().empty(); }));
    // 0.8125 less 0.0625 is 0.75.
    EXPECT_EQ(setValues(*monitors[1], 0x10).back(), 75);
}

TEST_F(LevelsTest, AStepWithoutAReadingStartsFromTheMiddle)
{
    const auto monitor = addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    // Removed before the refresh, so that the row never gets a contrast reading.
    monitor->removeFeature(0x12);
    refresh();
    ASSERT_FALSE(model().rows()[0].contrast);
    model().step(PresetLevel::contrast, 0.1, keyOf(modelA));
    ASSERT_TRUE(runUntil([&] { return model().drainingLevels().empty(); }));
    // With no reading the step counts from 0.5, so 0.1 more gives 0.6.
    EXPECT_EQ(setValues(*monitor, 0x12), std::vector<std::uint16_t> { 60 });
}

TEST_F(LevelsTest, SyncSkipsTheExcludedTheUncontrollableAndTheOneSet)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"));
    addMonitor(3, QStringLiteral("DP-3"), modelC, QStringLiteral("Monitor C"))
        ->setFault(SimulatedMonitor::Fault::DDCOff);
    addMonitor(4, QStringLiteral("DP-4"), modelD, QStringLiteral("Monitor D"));
    LumivaneSettings settings = model().settings();
    settings.syncBrightness = true;
    settings.update(keyOf(modelB), [](DisplaySettings& s) { s.excluded = true; });
    // Software dimming is allowed on C, so C still takes part in the sync but must get nothing
    // over its bus.
    settings.update(keyOf(modelC), [](DisplaySettings& s) { s.allowSoftwareDimming = true; });
    model().setSettings(settings);
    refresh();
    for (auto& [number, monitor] : monitors)
        monitor->clearLog();

    // setBrightness() takes the on-screen display flag before the sync flag, while drag() takes
    // the sync flag first. Here sync is on and the display is off.
    QCoro::waitFor(model().setBrightness(0.6, keyOf(modelA), false, true, false));
    EXPECT_EQ(setValues(*monitors[1], 0x10), std::vector<std::uint16_t> { 60 });
    EXPECT_TRUE(setValues(*monitors[2], 0x10).empty()) << "excluded";
    EXPECT_TRUE(monitors[3]->log().empty()) << "not controllable, dimmed in software only";
    EXPECT_EQ(setValues(*monitors[4], 0x10), std::vector<std::uint16_t> { 60 });
    // A synced display has its new level saved as well, not just the one that was set.
    EXPECT_EQ(model().settings().settings(keyOf(modelD)).brightness, 0.6);

    // The setting outranks the flag: the next call still asks for sync, but D keeps its single
    // write.
    settings = model().settings();
    settings.syncBrightness = false;
    model().setSettings(settings);
    QCoro::waitFor(model().setBrightness(0.4, keyOf(modelA), false, true, false));
    EXPECT_EQ(setValues(*monitors[4], 0x10).size(), 1u);
}

// One level for the test below. The name becomes the last part of the test's name.
struct RefusedCase
{
    const char* name;
    PresetLevel level;
    std::uint8_t code;
};

void PrintTo(const RefusedCase& c, std::ostream* out)
{
    *out << c.name;
}

class RefusedWriteTest : public AppModelTest, public testing::WithParamInterface<RefusedCase>
{
};

TEST_P(RefusedWriteTest, AWriteThatDidNotGoOutChangesNothingAndSaysSo)
{
    const RefusedCase& c = GetParam();
    const auto monitor = addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    const QString key = keyOf(modelA);
    // The whole row and the saved settings are kept, so that the comparison below catches a change
    // in any of their fields.
    const DisplayRow before = model().rows()[0];
    const DisplaySettings saved = model().settings().settings(key);
    // The bus fails from now on; the controller still believes the monitor answers.
    monitor->setFault(SimulatedMonitor::Fault::WriteError);

    // The last flag asks for the on-screen display, which must then show the problem instead of
    // the level.
    model().drag(c.level, 0.9, key, false, true);
    ASSERT_TRUE(runUntil([&] { return model().drainingLevels().empty(); }));
    // The failed write has the display checked again, so that its card shows it stopped answering.
    ASSERT_TRUE(
        runUntil([&] { return model().rows()[0].capability.state == Capability::State::unreachable; }));
    // The capability is the one field allowed to differ. It is taken from the controller, since
    // the check after the failed write changes it.
    DisplayRow expected = before;
    expected.capability = model().controller(key)->capability();
    EXPECT_EQ(model().rows()[0], expected);
    EXPECT_EQ(model().settings().settings(key), saved);
    const std::vector<ActivityEntry> entries = activityEntries();
    // The single entry is the change of capability, so the level that failed left no entry of its
    // own.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, ActivityKind::capabilityChanged);
    ASSERT_EQ(hud.shown.size(), 1u);
    EXPECT_EQ(hud.shown[0].reading.problem, QStringLiteral("Lumivane cannot control this display"));
    EXPECT_EQ(hud.shown[0].seconds, 2.6);
}

INSTANTIATE_TEST_SUITE_P(Levels, RefusedWriteTest,
    testing::Values(RefusedCase { "brightness", PresetLevel::brightness, 0x10 },
        RefusedCase { "contrast", PresetLevel::contrast, 0x12 },
        RefusedCase { "volume", PresetLevel::volume, 0x62 }),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(LevelsTest, AWriteOnlyMonitorsWritesCountAsApplied)
{
    const auto monitor = addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    // Set before the refresh, which has to find out that the monitor takes writes without
    // answering reads.
    monitor->setFault(SimulatedMonitor::Fault::WriteOnly);
    refresh();
    ASSERT_EQ(model().rows()[0].capability.state, State::writeOnly);
    QCoro::waitFor(model().setVolume(0.4, keyOf(modelA), true));
    // No reading can confirm the volume here, so the row and the settings take the value that was
    // written.
    EXPECT_EQ(model().rows()[0].volume, 0.4);
    EXPECT_EQ(model().settings().settings(keyOf(modelA)).volume, 0.4);
    ASSERT_EQ(hud.shown.size(), 1u);
    EXPECT_EQ(hud.shown[0].reading.symbol, QStringLiteral("speaker.wave.2.fill"));
}

TEST_F(LevelsTest, SoftwareDimmingBelowTheFloorRecordsTheLevelApplied)
{
    // A display with no link: not controllable, dimmed in software when allowed.
    platform.simulatedDisplayList().addDisplay({ 5, 0, false, QStringLiteral("/sys/class/drm/card0-DP-5"),
        SimulatedEDID::make(0x10AC, 0xE005, 5, QStringLiteral("Dim")), std::nullopt });
    // Gamma tables are all this display gets. Without a link, software dimming is the one way to
    // change its brightness.
    platform.simulatedGammaTables().addDisplay(5, {});
    refresh();
    const QString key = model().rows()[0].id();
    ASSERT_EQ(model().rows()[0].capability.state, State::unreachable);

    QCoro::waitFor(model().setBrightness(0.05, key, true, false, false));
    EXPECT_EQ(model().rows()[0].brightness, 1.0) << "not allowed: nothing changes";
    ASSERT_EQ(hud.shown.size(), 1u);
    EXPECT_TRUE(hud.shown[0].reading.problem);

    model().setSoftwareDimming(true, key);
    QCoro::waitFor(model().setBrightness(0.05, key, true, false, false));
    // The asked 0.05 lies below the floor and is raised to it. The row, the settings, the activity
    // entry and the on-screen display must all hold the raised level, not the asked one.
    EXPECT_EQ(model().rows()[0].brightness, SoftwareDimmer::minimumFactor);
    EXPECT_EQ(model().settings().settings(key).brightness, SoftwareDimmer::minimumFactor);
    const std::vector<ActivityEntry> entries = activityEntries();
    // One entry in all, so the attempt made before dimming was allowed was not logged.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, ActivityKind::softwareDimming);
    EXPECT_EQ(entries[0].to, SoftwareDimmer::minimumFactor);
    EXPECT_EQ(hud.shown.back().reading.value, SoftwareDimmer::minimumFactor);

    int keysChanged = 0;
    // The comparison adds 1 for a match and 0 for another name, so other notifications are not
    // counted.
    QObject::connect(&notifications, &Notifications::posted,
        [&](const QString& name) { keysChanged += name == Notifications::keysChanged; });
    // Switching the dimming off must bring back full brightness and announce the changed keys
    // exactly once.
    model().setSoftwareDimming(false, key);
    QCoreApplication::processEvents();
    EXPECT_EQ(model().rows()[0].brightness, 1.0);
    EXPECT_EQ(keysChanged, 1);
}

// Tables the system refuses leave the display as it was: neither the level shown at once nor the one a
// later refresh reads is the level that never reached it.
TEST_F(LevelsTest, RefusedGammaTablesLeaveTheLevelShownAsItWas)
{
    platform.simulatedDisplayList().addDisplay({ 5, 0, false, QStringLiteral("/sys/class/drm/card0-DP-5"),
        SimulatedEDID::make(0x10AC, 0xE005, 5, QStringLiteral("Dim")), std::nullopt });
    platform.simulatedGammaTables().addDisplay(5, {});
    refresh();
    const QString key = model().rows()[0].id();
    model().setSoftwareDimming(true, key);
    QCoro::waitFor(model().setBrightness(0.6, key, true, false, false));
    ASSERT_EQ(model().rows()[0].brightness, 0.6);

    platform.simulatedGammaTables().setRefusing(5, true);
    // 0.3 is refused, so 0.6 must remain in the row now, after a refresh and in the shared gamma
    // state.
    QCoro::waitFor(model().setBrightness(0.3, key, true, false, false));
    EXPECT_EQ(model().rows()[0].brightness, 0.6);
    refresh();
    EXPECT_EQ(model().rows()[0].brightness, 0.6) << "a refresh reads back the level last applied";
    EXPECT_EQ(GammaState::shared().appliedFactor(5), 0.6);

    // Once the tables are taken again, the next level goes out.
    platform.simulatedGammaTables().setRefusing(5, false);
    QCoro::waitFor(model().setBrightness(0.3, key, true, false, false));
    refresh();
    EXPECT_EQ(model().rows()[0].brightness, 0.3);
    model().setSoftwareDimming(false, key);
}

TEST_F(LevelsTest, MuteRemembersTheVolumeAndGivesItBack)
{
    const auto monitor = addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    // The current value is 35 of at most 100, so the row reads 0.35.
    monitor->setFeature(0x62, { 35, 100, 0 });
    refresh();
    const QString key = keyOf(modelA);
    QCoro::waitFor(model().toggleMute(key));
    EXPECT_EQ(model().rows()[0].volume, 0.0);
    // The volume from before the mute is kept in the settings, and the second press writes it back
    // as 35.
    EXPECT_EQ(model().settings().settings(key).volumeBeforeMute, 0.35);
    EXPECT_EQ(hud.shown.back().reading.symbol, QStringLiteral("speaker.slash.fill"));
    QCoro::waitFor(model().toggleMute(key));
    EXPECT_EQ(model().rows()[0].volume, 0.35);
    EXPECT_EQ(setValues(*monitor, 0x62), (std::vector<std::uint16_t> { 0, 35 }));
}

TEST_F(LevelsTest, MuteAtZeroWithNothingToGiveBackLeavesTheVolume)
{
    const auto monitor = addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    // The volume is already 0 and none was saved before a mute, so a press has no level to return
    // to and must write nothing.
    monitor->setFeature(0x62, { 0, 100, 0 });
    refresh();
    monitor->clearLog();
    QCoro::waitFor(model().toggleMute(keyOf(modelA)));
    EXPECT_EQ(model().rows()[0].volume, 0.0);
    EXPECT_TRUE(setValues(*monitor, 0x62).empty());
}

TEST_F(LevelsTest, MuteWithAnUnknownVolumeMutesAndNeverRaisesIt)
{
    // Answers its mute control: muted there, and unmuted on the next press.
    const auto withMute = addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    withMute->removeFeature(0x62);
    // Answers neither: muting is volume 0.
    const auto without = addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"));
    without->removeFeature(0x62);
    without->removeFeature(0x8D);
    refresh();
    ASSERT_FALSE(model().rows()[0].volume);
    withMute->clearLog();
    without->clearLog();

    QCoro::waitFor(model().toggleMute(keyOf(modelA)));
    // On the monitor's own mute control, 0x8D, the value 1 mutes and 2 unmutes. The volume code
    // stays untouched, since a guessed volume could be louder than the real one.
    EXPECT_EQ(setValues(*withMute, 0x8D), std::vector<std::uint16_t> { 1 });
    EXPECT_TRUE(setValues(*withMute, 0x62).empty());
    EXPECT_EQ(hud.shown.back().reading.symbol, QStringLiteral("speaker.slash.fill"));
    QCoro::waitFor(model().toggleMute(keyOf(modelA)));
    EXPECT_EQ(setValues(*withMute, 0x8D), (std::vector<std::uint16_t> { 1, 2 }));
    EXPECT_TRUE(setValues(*withMute, 0x62).empty());

    QCoro::waitFor(model().toggleMute(keyOf(modelB)));
    // With no mute control to use, volume 0 is written, and the row then knows its volume.
    EXPECT_EQ(setValues(*without, 0x62), std::vector<std::uint16_t> { 0 });
    EXPECT_EQ(model().rows()[1].volume, 0.0);
}

TEST_F(LevelsTest, AMuteThroughTheMonitorsControlOutlivesARestart)
{
    const auto monitor = addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    monitor->removeFeature(0x62);
    refresh();
    const QString key = keyOf(modelA);
    QCoro::waitFor(model().toggleMute(key));
    ASSERT_EQ(setValues(*monitor, 0x8D), std::vector<std::uint16_t> { 1 });
    // The volume cannot be read here, so this saved flag is what tells a new model that the next
    // press has to unmute.
    EXPECT_EQ(model().settings().settings(key).muted, true);

    restartModel();
    refresh();
    monitor->clearLog();
    QCoro::waitFor(model().toggleMute(key));
    EXPECT_EQ(setValues(*monitor, 0x8D), std::vector<std::uint16_t> { 2 })
        << "the press after a restart unmutes";
    EXPECT_EQ(model().settings().settings(key).muted, false);

    // Raising the volume unmutes the monitor first; the saved mute follows it.
    QCoro::waitFor(model().toggleMute(key));
    ASSERT_EQ(model().settings().settings(key).muted, true);
    QCoro::waitFor(model().setVolume(0.4, key, false));
    EXPECT_EQ(model().settings().settings(key).muted, false);
}

TEST_F(LevelsTest, AnOutsideChangeWithinASecondOfOursIsItsEcho)
{
    addPanel(panel, 0.5f);
    refresh();
    VirtualClock& clock = platform.virtualClock();
    QCoro::waitFor(model().setBrightness(0.6, panelKey(), false, false, false));

    // This is 0.8 s after our own write, still within the second in which a change counts as its
    // echo. The 400 ms added below bring it to 1.2 s, and the same change is then taken over.
    clock.advance(800ms);
    platform.simulatedBacklight().changeFromOutside(panel, 0.3f);
    // No change is expected, so there is no condition to wait for. A fixed stretch of real time
    // gives a wrong update the chance to show.
    pumpEvents(50);
    EXPECT_EQ(model().rows()[0].brightness, 0.6);

    clock.advance(400ms);
    platform.simulatedBacklight().changeFromOutside(panel, 0.3f);
    ASSERT_TRUE(runUntil([&] { return model().rows()[0].brightness != 0.6; }));
    // The backlight holds a float, and 0.3f is not exactly 0.3 as a double, so the values are
    // compared with a tolerance.
    EXPECT_NEAR(model().rows()[0].brightness.value_or(0), 0.3, 1e-6);
    EXPECT_NEAR(model().settings().settings(panelKey()).brightness.value_or(0), 0.3, 1e-6);
    EXPECT_EQ(activityEntries().size(), 1u) << "only our own change is logged";
}

TEST_F(LevelsTest, OutsideChangesAreSyncedOnceWithTheLastValue)
{
    addPanel(panel, 0.5f);
    const auto monitor = addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    LumivaneSettings settings = model().settings();
    settings.syncBrightness = true;
    model().setSettings(settings);
    refresh();
    monitor->clearLog();

    VirtualClock& clock = platform.virtualClock();
    // From here virtual time moves only through advance(), so the delay cannot run out on its own
    // between the steps.
    clock.setAutoAdvance(false);
    platform.simulatedBacklight().changeFromOutside(panel, 0.3f);
    // The model must take in the change before the clock moves on, or its delay would start from a
    // later time.
    pumpEvents(30);
    clock.advance(300ms);
    platform.simulatedBacklight().changeFromOutside(panel, 0.4f);
    pumpEvents(30);
    // Now 700 ms have passed since the first change but just 400 ms since the second. A delay that
    // did not start afresh with each change would already have written.
    clock.advance(400ms);
    pumpEvents(30);
    EXPECT_TRUE(setValues(*monitor, 0x10).empty()) << "0.45 s have not passed since the last change";
    clock.setAutoAdvance(true);
    ASSERT_TRUE(runUntil([&] { return !setValues(*monitor, 0x10).empty(); }));
    // Leaves time for a second write, so that the single 40 proves that 0.3 was dropped.
    pumpEvents(100);
    EXPECT_EQ(setValues(*monitor, 0x10), std::vector<std::uint16_t> { 40 });
    EXPECT_NEAR(model().rows()[0].brightness.value_or(0), 0.4, 1e-6);
}

TEST_F(LevelsTest, OutsideChangesInABurstSaveOnceHalfASecondAfterTheLast)
{
    addPanel(panel, 0.5f);
    refresh();
    VirtualClock& clock = platform.virtualClock();
    clock.setAutoAdvance(false);
    const QString file = support.filePath(QStringLiteral("settings.json"));
    // Clears away a file that the setup may have saved, so that its existence later means a new
    // save.
    QFile::remove(file);
    const auto settle = [] { pumpEvents(30); };

    for (int i = 1; i <= 5; ++i) {
        platform.simulatedBacklight().changeFromOutside(panel, float(0.1 * i));
        settle();
        // The changes come 200 ms apart, less than the half second, so each one puts the save off
        // again.
        clock.advance(200ms);
        settle();
        EXPECT_FALSE(QFile::exists(file)) << "change " << i;
    }
    // The last change came at 800 ms and the loop ended at 1000 ms. This step reaches 450 ms after
    // that change, and the next 50 ms complete the half second.
    clock.advance(250ms);
    settle();
    EXPECT_FALSE(QFile::exists(file));
    clock.advance(50ms);
    settle();
    ASSERT_TRUE(QFile::exists(file));
    QFile::remove(file);
    clock.advance(2s);
    settle();
    EXPECT_FALSE(QFile::exists(file)) << "one save for the burst";
    clock.setAutoAdvance(true);
}

// The level of a display as settings.json on disk holds it.
std::optional<double> savedLevel(const QTemporaryDir& support, const QString& key, const char* level)
{
    const QJsonObject root
        = QJsonDocument::fromJson(readFile(support.filePath(QStringLiteral("settings.json")))).object();
    const QJsonValue value
        = root.value(QStringLiteral("displays")).toObject().value(key).toObject().value(QLatin1String(level));
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

TEST_F(LevelsTest, QuittingWritesTheNewestAskedLevelsOfEveryDisplayAndSavesThem)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"));
    refresh();
    monitors[1]->clearLog();
    monitors[2]->clearLog();

    // A drag still on its way on one monitor, a contrast change on the other.
    model().drag(PresetLevel::brightness, 0.3, keyOf(modelA), false, false);
    model().drag(PresetLevel::brightness, 0.64, keyOf(modelA), false, false);
    model().drag(PresetLevel::contrast, 0.2, keyOf(modelB), false, false);
    // The bound is far longer than answering monitors need, so the call is expected to return
    // because the queues are empty.
    model().finishPendingWrites(std::chrono::minutes(1));

    EXPECT_TRUE(model().drainingLevels().empty());
    ASSERT_FALSE(setValues(*monitors[1], 0x10).empty());
    // Just the last write is checked, because 0.3 may or may not have gone out before 0.64
    // replaced it.
    EXPECT_EQ(setValues(*monitors[1], 0x10).back(), 64);
    EXPECT_EQ(setValues(*monitors[2], 0x12), std::vector<std::uint16_t> { 20 });
    EXPECT_EQ(savedLevel(support, keyOf(modelA), "brightness"), 0.64);
    EXPECT_EQ(savedLevel(support, keyOf(modelB), "contrast"), 0.2);
}

TEST_F(LevelsTest, QuittingWaitsForAStuckMonitorNoLongerThanTheBoundAndStillSavesTheAskedLevel)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    const QString key = keyOf(modelA);

    gates[1]->close();
    model().drag(PresetLevel::brightness, 0.3, key, false, false);
    // The write of 0.3 has to be stuck on the bus first, so that 0.64 is still pending when the
    // quit comes.
    ASSERT_TRUE(runUntil([&] { return gates[1]->waiting() > 0; }));
    model().drag(PresetLevel::brightness, 0.64, key, false, false);
    // Returns although the write never lands.
    model().finishPendingWrites(std::chrono::milliseconds(50));
    // The queue is still busy, yet the file already holds 0.64: the asked level is saved without
    // waiting for the monitor to take it.
    EXPECT_FALSE(model().drainingLevels().empty());
    EXPECT_EQ(savedLevel(support, key, "brightness"), 0.64);
    EXPECT_TRUE(model().settings().settings(key).levelsToPutBack) << "left for the next launch";

    // The gate has to open before the test ends. The fixture's destructor waits for the queue and
    // the thread pool, and a worker is still held at the gate.
    gates[1]->open();
    ASSERT_TRUE(runUntil([&] { return model().drainingLevels().empty(); }));
}

TEST_F(LevelsTest, TheNextLaunchWritesTheLevelsTheLastQuitCouldNotWrite)
{
    const auto monitor = addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    const QString key = keyOf(modelA);
    // Builds by hand the settings that a quit with a stuck monitor leaves behind: the asked level
    // and the mark that it was not written.
    LumivaneSettings settings = model().settings();
    settings.update(key, [](DisplaySettings& s) {
        s.brightness = 0.64;
        s.levelsToPutBack = true;
    });
    model().setSettings(settings);
    // Saved before the restart, because the next model starts from the file and not from this
    // one's memory.
    ASSERT_TRUE(model().saveSettings());
    restartModel();

    refresh();
    EXPECT_EQ(setValues(*monitor, 0x10), std::vector<std::uint16_t> { 64 }) << "written, not read over";
    EXPECT_EQ(model().rows()[0].brightness, 0.64);
    EXPECT_EQ(savedLevel(support, key, "brightness"), 0.64);
    // The mark must be cleared once the level is written. Otherwise each later launch would write
    // the old level over whatever the monitor was set to since.
    EXPECT_FALSE(model().settings().settings(key).levelsToPutBack);

    // Once put back, the next launch reads the monitor as usual.
    monitor->clearLog();
    restartModel();
    refresh();
    EXPECT_TRUE(setValues(*monitor, 0x10).empty());
}

} // namespace
} // namespace Lumivane::Testing
