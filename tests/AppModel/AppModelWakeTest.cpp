/*
 * Checks how the model puts saved levels back after the machine wakes, using simulated monitors
 * and a simulated clock. Each test adds displays, refreshes so that the model has rows for them,
 * changes the settings and then runs a restore or a reapply as a coroutine. Results are read from
 * the writes the monitors logged, the software dimming factor, the rows, the settings and the
 * activity entries. The order matters: settings are copied from the model, edited and handed back
 * before the restore starts.
 */
#include "AppModelFixture.h"

#include <thread>

namespace Lumivane::Testing {
namespace {

using WakeTest = AppModelTest;

TEST_F(WakeTest, WithRestoreOffNothingHappens)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    LumivaneSettings settings = model().settings();
    settings.restoreAfterWake = false;
    model().setSettings(settings);
    // The restore would wait out its delay on this clock, so an unchanged reading shows that it
    // returned before the wait.
    const Clock::Duration start = platform.clock().monotonic();
    QCoro::waitFor(model().restoreAfterWake());
    EXPECT_EQ(platform.clock().monotonic(), start);
    EXPECT_TRUE(events(QStringLiteral("restored-after-wake")).empty());
}

TEST_F(WakeTest, SavedLevelsGoBackAndOnlyDisplaysPutBackAreCounted)
{
    addPanel(9, 0.8f);
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    // This monitor does not take DDC commands, so its saved level can be reached only through
    // software dimming.
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"))
        ->setFault(SimulatedMonitor::Fault::DDCOff);
    refresh();
    LumivaneSettings settings = model().settings();
    settings.restoreDelaySeconds = 0;
    settings.update(keyOf(modelA), [](DisplaySettings& s) { s.brightness = 0.7; });
    settings.update(keyOf(modelB), [](DisplaySettings& s) {
        s.allowSoftwareDimming = true;
        s.brightness = 0.4;
    });
    model().setSettings(settings);
    // Drops what the refresh logged, so the writes checked below come from the restore.
    monitors[1]->clearLog();

    QCoro::waitFor(model().restoreAfterWake());
    EXPECT_FALSE(model().restoringAfterWake());
    // The saved 0.7 reaches the monitor as 70, written once to 0x10, the brightness control.
    EXPECT_EQ(setValues(*monitors[1], 0x10), std::vector<std::uint16_t> { 70 });
    EXPECT_DOUBLE_EQ(model().controller(keyOf(modelB))->softwareFactor(), 0.4);
    for (const DisplayRow& row : model().rows()) {
        if (row.id() == keyOf(modelB)) {
            EXPECT_EQ(row.brightness, 0.4);
        }
    }
    const auto restored = events(QStringLiteral("restored-after-wake"));
    ASSERT_EQ(restored.size(), 1u);
    // The two counts differ on purpose: the event gives 3, as many as the displays added above,
    // while the activity text counts the 2 that were put back.
    EXPECT_EQ(restored[0].value(QStringLiteral("displays")).toString(), QStringLiteral("3"));
    EXPECT_EQ(activityEntries().back().detail, QStringLiteral("Put 2 displays back after sleep."));

    // Without software dimming the stuck display cannot be put back.
    settings = model().settings();
    settings.update(keyOf(modelB), [](DisplaySettings& s) { s.allowSoftwareDimming = false; });
    settings.update(keyOf(modelA), [](DisplaySettings& s) { s.brightness.reset(); });
    model().setSettings(settings);
    QCoro::waitFor(model().restoreAfterWake());
    EXPECT_EQ(activityEntries().back().detail, QStringLiteral("Put 1 display back after sleep."));
}

TEST_F(WakeTest, TwoRestoresEachEndOnlyTheirOwnWait)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    LumivaneSettings settings = model().settings();
    settings.restoreDelaySeconds = 5;
    model().setSettings(settings);
    QCoro::Task<> first = model().restoreAfterWake();
    // The delay is shortened while the first restore is already under way, so the two overlap with
    // different waits asked for.
    settings.restoreDelaySeconds = 1;
    model().setSettings(settings);
    QCoro::Task<> second = model().restoreAfterWake();
    // Whichever ends first leaves the other one restoring.
    ASSERT_TRUE(runUntil([&] { return first.isReady() || second.isReady(); }));
    // Both may become ready in the same pass of the loop, and then there is no moment with one
    // still running to check.
    if (!(first.isReady() && second.isReady())) {
        EXPECT_TRUE(model().restoringAfterWake());
    }
    QCoro::waitFor(first);
    QCoro::waitFor(second);
    EXPECT_FALSE(model().restoringAfterWake());
}

TEST_F(WakeTest, SoftwareDimmingIsAppliedAgainOnlyBelowFullFactor)
{
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"))
        ->setFault(SimulatedMonitor::Fault::DDCOff);
    refresh();
    LumivaneSettings settings = model().settings();
    settings.update(keyOf(modelB), [](DisplaySettings& s) { s.allowSoftwareDimming = true; });
    model().setSettings(settings);

    QCoro::waitFor(model().reapplySoftwareDimming());
    // No dimming has been asked for yet, so the factor is full and nothing may be applied to
    // display 2.
    EXPECT_FALSE(GammaState::shared().appliedFactor(2));

    QCoro::waitFor(model().setBrightness(0.5, keyOf(modelB), false, false, false));
    // Clears the applied factor behind the model's back. The controller still remembers 0.5, and
    // reapplying must bring that value back.
    GammaState::shared().reset(2);
    QCoro::waitFor(model().reapplySoftwareDimming());
    EXPECT_EQ(GammaState::shared().appliedFactor(2), 0.5);
}

TEST_F(WakeTest, LevelsAskedForDuringARestoreWinOnTheMonitorTheRowAndTheSettings)
{
    const auto monitor = addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    const QString key = keyOf(modelA);
    LumivaneSettings settings = model().settings();
    settings.restoreDelaySeconds = 0;
    settings.update(key, [](DisplaySettings& s) {
        s.brightness = 0.3;
        s.contrast = 0.3;
    });
    model().setSettings(settings);
    monitor->clearLog();

    // The recheck's reads go through one at a time; the restore's brightness write waits at the bus.
    const QString brightness = levelKey(key, PresetLevel::brightness);
    // A closed gate holds the monitor's bus traffic, which lets the test stop the restore in the
    // middle of a write.
    gates[1]->close();
    QCoro::Task<> restoring = model().restoreAfterWake();
    // Lets waiting bus calls through by opening the gate, spinning until the waiter has gone and
    // closing it again. It stops once the brightness level is draining and a call waits at the
    // gate: that call is the restore's write of 0.3, held there while the drags below arrive.
    ASSERT_TRUE(runUntil([&] {
        if (model().drainingLevels().contains(brightness))
            return gates[1]->waiting() > 0;
        if (gates[1]->waiting() > 0) {
            gates[1]->open();
            while (gates[1]->waiting() > 0)
                std::this_thread::yield();
            gates[1]->close();
        }
        return false;
    }));
    model().drag(PresetLevel::brightness, 0.6, key, false, false);
    model().drag(PresetLevel::contrast, 0.7, key, false, false);
    gates[1]->open();
    QCoro::waitFor(restoring);
    // Drags are written in the background, so the log and the rows are final only when no level is
    // draining.
    ASSERT_TRUE(runUntil([&] { return model().drainingLevels().empty(); }));

    // The held write of 30 still goes out, then the dragged 60 follows it. The opposite order
    // would leave the monitor at the old level.
    EXPECT_EQ(setValues(*monitor, 0x10), (std::vector<std::uint16_t> { 30, 60 }));
    ASSERT_FALSE(setValues(*monitor, 0x12).empty());
    // Only the last contrast write is fixed. A restored 30 before it is allowed, but 70 must be
    // what stays.
    EXPECT_EQ(setValues(*monitor, 0x12).back(), 70);
    EXPECT_EQ(model().rows()[0].brightness, 0.6);
    EXPECT_EQ(model().rows()[0].contrast, 0.7);
    EXPECT_EQ(model().settings().settings(key).brightness, 0.6);
    EXPECT_EQ(model().settings().settings(key).contrast, 0.7);
}

} // namespace
} // namespace Lumivane::Testing
