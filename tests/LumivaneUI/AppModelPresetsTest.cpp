/*
 * Drives the app model against simulated monitors and audio to check presets, input switching and
 * the restore after sleep. A typical test adds monitors, calls refresh() so that the model lists
 * them, and runs one of the model's coroutines to its end with waitFor. It then compares the
 * values the monitors received with the recorded events, the activity entries and the on-screen
 * display. The three suite names are aliases of one fixture and serve to group the tests. Settings
 * are edited as a copy and take effect when they are handed back through setSettings().
 */
#include "AppModelFixture.h"

#include <QJsonArray>

namespace Lumivane::Testing {
namespace {

using PresetsTest = AppModelTest;

// Pass the same constant to addMonitor() and to keyOf(): the key made from it is what ties
// settings, presets and rows to that monitor.
constexpr std::uint16_t modelA = 0xA001;
constexpr std::uint16_t modelB = 0xB002;

// Each call makes a fresh id, so presets with equal names stay distinct. Leaving out the volume
// makes a preset that does not touch the sound. The initialiser is positional, so a change in the
// order of Preset's fields must be followed here.
Preset preset(const QString& name, std::map<QString, PresetValues> values, std::optional<double> volume = {})
{
    return { QUuid::createUuid(), name, QStringLiteral("sun.max"), std::move(values), volume, std::nullopt,
        QDateTime::fromSecsSinceEpoch(0) };
}

// Four parts of this preset cannot be carried out: a connected monitor that does not answer, two
// displays that are not connected, and the volume, for which there is no output. The notes name
// the connected monitor first, then the absent displays, then the sound. Monitor A still gets its
// values, so one failing part does not stop the others.
TEST_F(PresetsTest, SkippedPartsAreNotedInRowOrderOnEveryReport)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"))
        ->setFault(SimulatedMonitor::Fault::DDCOff);
    refresh();
    const QString named = QStringLiteral("10AC-0004-00000004");
    const QString unnamed = QStringLiteral("10AC-0005-00000005");
    LumivaneSettings settings = model().settings();
    // One absent display gets a name in the settings and the other gets none, which gives the two
    // forms of the note: "Old Monitor" and "A display seen before".
    settings.update(named, [](DisplaySettings& s) { s.name = QStringLiteral("Old Monitor"); });
    model().setSettings(settings);
    // Drops what was logged so far, so that the checks below see just the preset's own writes.
    monitors[1]->clearLog();

    // The absent displays are listed here in reverse, but std::map sorts by key, so 0004 comes
    // before 0005 as in the notes. For Monitor A the first value, 0.6, arrives as 60 under 0x10,
    // the second, 0.7, as 70 under 0x12, and the fifth unchanged under 0x60.
    const Preset p = preset(QStringLiteral("Night"),
        { { unnamed, { 0.2, {}, {}, {}, {} } }, { named, { 0.3, {}, {}, {}, {} } },
            { keyOf(modelB), { 0.4, {}, {}, {}, {} } }, { keyOf(modelA), { 0.6, 0.7, {}, {}, 0x11 } } },
        0.5);
    QCoro::waitFor(model().apply(p, true));

    EXPECT_EQ(setValues(*monitors[1], 0x10), std::vector<std::uint16_t> { 60 });
    EXPECT_EQ(setValues(*monitors[1], 0x12), std::vector<std::uint16_t> { 70 });
    EXPECT_EQ(setValues(*monitors[1], 0x60), std::vector<std::uint16_t> { 0x11 });
    // Sending an input as part of a preset must not create an input state for a display whose
    // inputs were not loaded.
    EXPECT_TRUE(model().inputStates().empty());
    const QString notes
        = QStringLiteral("Monitor B didn't answer; Old Monitor isn't connected; A display seen "
                         "before isn't connected; The output in use has no volume to set");
    const auto applied = events(QStringLiteral("preset-applied"));
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].value(QStringLiteral("skipped")).toString(), notes);
    const std::vector<ActivityEntry> entries = activityEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().kind, ActivityKind::preset);
    // One list of notes appears in three forms: joined by "; " in the event, by ". " in the
    // caption, and by ". " with a closing full stop in the activity entry.
    QString dotted = notes;
    dotted.replace(QStringLiteral("; "), QStringLiteral(". "));
    EXPECT_EQ(entries.back().detail, dotted + u'.');
    ASSERT_EQ(hud.shown.size(), 1u);
    EXPECT_EQ(hud.shown[0].reading.caption, dotted);
    EXPECT_EQ(hud.shown[0].displayID, 1u);
    EXPECT_DOUBLE_EQ(hud.shown[0].reading.value, 0.6);
    // A caption with notes stays up 1.2 seconds longer than the set time; the empty preset below
    // gets the set time alone.
    EXPECT_DOUBLE_EQ(hud.shown[0].seconds, model().settings().hudSeconds + 1.2);
}

// The device is the output in use but reports no volume, so the note can give its name. In the
// test above there is no output, and the note has to say "The output in use".
TEST_F(PresetsTest, AnOutputWithoutAVolumeIsNamedInItsNote)
{
    AudioDeviceInfo lineOut;
    lineOut.id = 7;
    lineOut.name = QStringLiteral("Line Out");
    platform.simulatedAudio().putDevice(lineOut);
    platform.simulatedAudio().putDefault(7, true);
    model().refreshAudio();
    // Without a current output the note would take its general form, and the comparison below
    // would fail for a reason that is hard to see.
    ASSERT_TRUE(model().systemOutput());
    QCoro::waitFor(model().apply(preset(QStringLiteral("Quiet"), {}, 0.2), false));
    const auto applied = events(QStringLiteral("preset-applied"));
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].value(QStringLiteral("skipped")).toString(),
        QStringLiteral("Line Out has no volume to set"));
}

TEST_F(PresetsTest, AnEmptyPresetIsAppliedWithoutNotes)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    // Monitor A is listed with no values set. That is not a skipped part, so the event's text is
    // empty, the activity entry has no detail and the caption falls back to "Preset applied".
    QCoro::waitFor(model().apply(preset(QStringLiteral("Empty"), { { keyOf(modelA), {} } }), true));
    const auto applied = events(QStringLiteral("preset-applied"));
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].value(QStringLiteral("skipped")).toString(), QString());
    EXPECT_FALSE(activityEntries().back().detail);
    ASSERT_EQ(hud.shown.size(), 1u);
    EXPECT_EQ(hud.shown[0].reading.caption, QStringLiteral("Preset applied"));
    EXPECT_DOUBLE_EQ(hud.shown[0].reading.value, 0.5);
    EXPECT_DOUBLE_EQ(hud.shown[0].seconds, model().settings().hudSeconds);
}

TEST_F(PresetsTest, DeletingAPresetTakesItsSchedulesAndNotifiesOnce)
{
    const Preset kept = preset(QStringLiteral("Day"), {});
    const Preset gone = preset(QStringLiteral("Night"), {});
    model().setPresets({ kept, gone });
    // The two schedules of the deleted preset stand on either side of the kept one, so a removal
    // that stops at the first match would be caught.
    for (const QUuid& fired : { gone.id, kept.id, gone.id }) {
        Schedule schedule;
        schedule.id = QUuid::createUuid();
        schedule.presetID = fired;
        model().addSchedule(schedule);
    }
    int posted = 0;
    QObject::connect(&notifications, &Notifications::posted, [&](const QString& name) {
        if (name == Notifications::schedulesChanged)
            ++posted;
    });
    // The id may be the model's own, as a view hands it on.
    model().deletePreset(model().presets()[1].id);
    // Lets anything queued by the deletion arrive before counting, so that a second notification
    // would show up. Two schedules go, but one notification is expected.
    QCoreApplication::processEvents();
    EXPECT_EQ(posted, 1);
    ASSERT_EQ(model().presets().size(), 1u);
    ASSERT_EQ(model().schedules().size(), 1u);
    EXPECT_EQ(model().schedules()[0].presetID, kept.id);
    // The files are read back because the deletion has to reach both of them: a schedule left on
    // disk would name a preset that no longer exists.
    const QJsonDocument schedules
        = QJsonDocument::fromJson(readFile(support.filePath(QStringLiteral("schedules.json"))));
    EXPECT_EQ(schedules.array().size(), 1);
    const QJsonDocument presets
        = QJsonDocument::fromJson(readFile(support.filePath(QStringLiteral("presets.json"))));
    EXPECT_EQ(presets.array().size(), 1);
}

// Saving finds the preset by its id, so the renamed copy replaces the old one at index 0 and is
// not added at the end.
TEST_F(PresetsTest, SavingClearsTheStarterMarkAndKeepsThePlace)
{
    Preset first = preset(QStringLiteral("Day"), {});
    first.starter = true;
    const Preset second = preset(QStringLiteral("Night"), {});
    model().setPresets({ first, second });
    first.name = QStringLiteral("Morning");
    model().savePreset(first);
    ASSERT_EQ(model().presets().size(), 2u);
    EXPECT_EQ(model().presets()[0].name, QStringLiteral("Morning"));
    EXPECT_FALSE(model().presets()[0].starter);
    // Moving the first preset up has nowhere to go and must leave the order alone; the move down
    // then swaps the two.
    model().movePreset(first.id, -1);
    EXPECT_EQ(model().presets()[0].id, first.id);
    model().movePreset(first.id, 1);
    EXPECT_EQ(model().presets()[1].id, first.id);
    // Neither setting the list nor moving a preset counts as a save, so the one event comes from
    // savePreset().
    EXPECT_EQ(events(QStringLiteral("preset-saved")).size(), 1u);
}

using InputsTest = AppModelTest;

// The number of "inputs-listed" events tells whether the monitor was asked. The first load asks,
// and stores the codes in the settings. The second finds them there and adds no event. Passing
// true asks again although the codes are stored, which makes two.
TEST_F(InputsTest, TheFirstLoadReadsAndSavesLaterOnesUseTheSettingsAndAskAgainReadsAgain)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    const QString key = keyOf(modelA);
    QCoro::waitFor(model().loadInputs(key, false));
    ASSERT_EQ(events(QStringLiteral("inputs-listed")).size(), 1u);
    EXPECT_EQ(events(QStringLiteral("inputs-listed"))[0].value(QStringLiteral("codes")).toString(),
        QStringLiteral("0F 11 12"));
    EXPECT_EQ(
        model().settings().settings(key).listedInputs, (std::vector<std::uint16_t> { 0x0F, 0x11, 0x12 }));
    ASSERT_TRUE(model().inputStates().contains(key));
    const AppModel::InputState state = model().inputStates().at(key);
    EXPECT_TRUE(state.listed);
    EXPECT_EQ(state.current, 0x0F);
    EXPECT_EQ(state.choices.size(), 3);

    QCoro::waitFor(model().loadInputs(key, false));
    EXPECT_EQ(events(QStringLiteral("inputs-listed")).size(), 1u);
    QCoro::waitFor(model().loadInputs(key, true));
    EXPECT_EQ(events(QStringLiteral("inputs-listed")).size(), 2u);
}

// The rows are built by hand because the choice needs just a row and the settings, not a connected
// monitor. A saved command wins over the maker's, so the LG row changes from lg to standard once
// standard is saved for it.
TEST_F(InputsTest, TheMakerOfTheDisplayChoosesTheCommandUnlessOneIsSaved)
{
    DisplayRow row;
    row.identity = { InputSource::lgVendor, 0x5B7F, 1, QStringLiteral("LG Monitor"), false, 0 };
    EXPECT_EQ(model().inputCommand(row), InputCommand::lg);
    LumivaneSettings settings = model().settings();
    settings.update(row.id(), [](DisplaySettings& s) { s.inputCommand = InputCommand::standard; });
    model().setSettings(settings);
    EXPECT_EQ(model().inputCommand(row), InputCommand::standard);
    DisplayRow other;
    other.identity = row.identity;
    other.identity.vendor = 0x10AC;
    EXPECT_EQ(model().inputCommand(other), InputCommand::standard);
}

TEST_F(InputsTest, ARefusedSwitchIsRecordedAndKeepsTheCurrentInput)
{
    auto monitor = addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    const QString key = keyOf(modelA);
    QCoro::waitFor(model().loadInputs(key, false));
    // Set after the inputs were loaded, so the current input 0x0F is already known and the write
    // is what fails.
    monitor->setFault(SimulatedMonitor::Fault::WriteError);
    QCoro::waitFor(model().switchInput(0x11, key));
    const auto switched = events(QStringLiteral("input-switched"));
    ASSERT_EQ(switched.size(), 1u);
    EXPECT_EQ(switched[0].value(QStringLiteral("ok")).toString(), QStringLiteral("false"));
    EXPECT_EQ(model().inputStates().at(key).current, 0x0F);
    // A refused switch leaves an event with "ok" as "false" but no activity entry, since the input
    // did not change.
    for (const ActivityEntry& entry : activityEntries())
        EXPECT_NE(entry.kind, ActivityKind::input);

    // The same call succeeds once the fault is gone, so the refusal left nothing behind that
    // blocks a later switch.
    monitor->setFault(SimulatedMonitor::Fault::None);
    QCoro::waitFor(model().switchInput(0x11, key));
    EXPECT_EQ(model().inputStates().at(key).current, 0x11);
    EXPECT_EQ(activityEntries().back().kind, ActivityKind::input);
}

using WakeTest = AppModelTest;

TEST_F(WakeTest, WithRestoreOffNothingHappens)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    LumivaneSettings settings = model().settings();
    settings.restoreAfterWake = false;
    model().setSettings(settings);
    const Clock::Duration start = platform.clock().monotonic();
    QCoro::waitFor(model().restoreAfterWake());
    // Waiting out the restore delay would move this clock, so equal readings show that the switch
    // is looked at before the wait.
    EXPECT_EQ(platform.clock().monotonic(), start);
    EXPECT_TRUE(events(QStringLiteral("restored-after-wake")).empty());
}

// Monitor A takes its saved 0.7 as a written 70. Monitor B does not answer, so its saved 0.4 is
// reached by software dimming instead, and both its controller and its row must show 0.4. The
// event gives 3 displays while the activity entry speaks of 2, so the two numbers must not be
// computed as one.
TEST_F(WakeTest, SavedLevelsGoBackAndOnlyDisplaysPutBackAreCounted)
{
    addPanel(9, 0.8f);
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"))
        ->setFault(SimulatedMonitor::Fault::DDCOff);
    refresh();
    LumivaneSettings settings = model().settings();
    // No delay, so the restore starts its work at once.
    settings.restoreDelaySeconds = 0;
    settings.update(keyOf(modelA), [](DisplaySettings& s) { s.brightness = 0.7; });
    settings.update(keyOf(modelB), [](DisplaySettings& s) {
        s.allowSoftwareDimming = true;
        s.brightness = 0.4;
    });
    model().setSettings(settings);
    monitors[1]->clearLog();

    QCoro::waitFor(model().restoreAfterWake());
    EXPECT_FALSE(model().restoringAfterWake());
    EXPECT_EQ(setValues(*monitors[1], 0x10), std::vector<std::uint16_t> { 70 });
    EXPECT_DOUBLE_EQ(model().controller(keyOf(modelB))->softwareFactor(), 0.4);
    for (const DisplayRow& row : model().rows()) {
        if (row.id() == keyOf(modelB)) {
            EXPECT_EQ(row.brightness, 0.4);
        }
    }
    const auto restored = events(QStringLiteral("restored-after-wake"));
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0].value(QStringLiteral("displays")).toString(), QStringLiteral("3"));
    EXPECT_EQ(activityEntries().back().detail, QStringLiteral("Put 2 displays back after sleep."));

    // Without software dimming the stuck display cannot be put back.
    settings = model().settings();
    // Monitor B still has a saved level but no way left to reach it. The count drops from 2 to 1,
    // which also checks the singular "display".
    settings.update(keyOf(modelB), [](DisplaySettings& s) { s.allowSoftwareDimming = false; });
    settings.update(keyOf(modelA), [](DisplaySettings& s) { s.brightness.reset(); });
    model().setSettings(settings);
    QCoro::waitFor(model().restoreAfterWake());
    EXPECT_EQ(activityEntries().back().detail, QStringLiteral("Put 1 display back after sleep."));
}

// Two restores overlap, with delays of 5 seconds and 1 second. A plain flag cleared by whichever
// ends first would report that nothing is restoring while the other is still at work.
TEST_F(WakeTest, TwoRestoresEachEndOnlyTheirOwnWait)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    LumivaneSettings settings = model().settings();
    settings.restoreDelaySeconds = 5;
    model().setSettings(settings);
    // A QCoro task starts running when it is called, so the first restore is already under way
    // when the delay is changed below.
    QCoro::Task<> first = model().restoreAfterWake();
    settings.restoreDelaySeconds = 1;
    model().setSettings(settings);
    QCoro::Task<> second = model().restoreAfterWake();
    // Whichever ends first leaves the other one restoring.
    ASSERT_TRUE(runUntil([&] { return first.isReady() || second.isReady(); }));
    // Both may finish within the same turn of the event loop, and then there is no moment between
    // them to check.
    if (!(first.isReady() && second.isReady())) {
        EXPECT_TRUE(model().restoringAfterWake());
    }
    // Both tasks are run to their end before the flag is read, so that neither is still using the
    // model when the test finishes.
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

    // Software dimming is allowed but the level has not been lowered, so there is no factor to put
    // back and none may be recorded.
    QCoro::waitFor(model().reapplySoftwareDimming());
    EXPECT_FALSE(GammaState::shared().appliedFactor(2));

    QCoro::waitFor(model().setBrightness(0.5, keyOf(modelB), false, false, false));
    // Removes the applied factor while the model still holds its level of 0.5. The 0.5 found
    // afterwards must therefore come from the reapply and not from setBrightness(). The state is
    // shared and goes by display id, here the 2 given to addMonitor().
    GammaState::shared().reset(2);
    QCoro::waitFor(model().reapplySoftwareDimming());
    EXPECT_EQ(GammaState::shared().appliedFactor(2), 0.5);
}

} // namespace
} // namespace Lumivane::Testing
