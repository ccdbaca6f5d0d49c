/*
 * Checks how the app model applies, saves, moves and deletes presets, using the simulated
 * monitors, audio and HUD of the shared fixture. Tests that apply a preset to a monitor add it and
 * refresh first, because the model has no row for it before that; then they compare bus writes,
 * rows and settings with the logged event, activity entry and HUD. Tests of overlapping work close
 * a monitor's gate to hold a write, start the preset behind it and open the gate to see which
 * levels land. The last tests work on the preset and schedule lists alone.
 */
#include "AppModelFixture.h"
#include "Platform/StartTask.h"

#include <QJsonArray>

namespace Lumivane::Testing {
namespace {

using PresetsTest = AppModelTest;

// Builds a preset with a fresh id on each call, so two presets with equal names are still told
// apart. The values are keyed by display key; leaving out the volume gives a preset that asks
// nothing of the system output. The date is fixed, as no test here depends on it.
Preset preset(const QString& name, std::map<QString, PresetValues> values, std::optional<double> volume = {})
{
    return { QUuid::createUuid(), name, QStringLiteral("sun.max"), std::move(values), volume, std::nullopt,
        QDateTime::fromSecsSinceEpoch(0) };
}

// One preset meets each reason for a skipped part: a connected monitor that doesn't answer, two
// absent displays and a missing output volume. The connected row is noted first, then the absent
// displays, then the output, and the event, the activity entry and the HUD must agree on that
// order.
TEST_F(PresetsTest, SkippedPartsAreNotedInRowOrderOnEveryReport)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"))
        ->setFault(SimulatedMonitor::Fault::DDCOff);
    refresh();
    const QString named = QStringLiteral("10AC-0004-00000004");
    const QString unnamed = QStringLiteral("10AC-0005-00000005");
    LumivaneSettings settings = model().settings();
    // Only this key gets a saved name, so its note can say "Old Monitor". The other absent key has
    // nothing saved and falls back to "A display seen before".
    settings.update(named, [](DisplaySettings& s) { s.name = QStringLiteral("Old Monitor"); });
    model().setSettings(settings);
    // Drops the requests made by the refresh, so the checks below see only what the preset sent.
    monitors[1]->clearLog();

    // The values stand in the order brightness, contrast, volume, one more, then input; an empty
    // one is left alone. Monitor A therefore gets 0.6 as 60 on 0x10, 0.7 as 70 on 0x12, and 0x11
    // unscaled on 0x60. The closing 0.5 is for the system output, which this test never sets up.
    const Preset p = preset(QStringLiteral("Night"),
        { { unnamed, { 0.2, {}, {}, {}, {} } }, { named, { 0.3, {}, {}, {}, {} } },
            { keyOf(modelB), { 0.4, {}, {}, {}, {} } }, { keyOf(modelA), { 0.6, 0.7, {}, {}, 0x11 } } },
        0.5);
    QCoro::waitFor(model().apply(p, true));

    EXPECT_EQ(setValues(*monitors[1], 0x10), std::vector<std::uint16_t> { 60 });
    EXPECT_EQ(setValues(*monitors[1], 0x12), std::vector<std::uint16_t> { 70 });
    EXPECT_EQ(setValues(*monitors[1], 0x60), std::vector<std::uint16_t> { 0x11 });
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
    // The event joins the notes with "; ", while the activity entry and the HUD make sentences of
    // them. Only the activity entry ends with a full stop.
    QString dotted = notes;
    dotted.replace(QStringLiteral("; "), QStringLiteral(". "));
    EXPECT_EQ(entries.back().detail, dotted + u'.');
    ASSERT_EQ(hud.shown.size(), 1u);
    EXPECT_EQ(hud.shown[0].reading.caption, dotted);
    EXPECT_EQ(hud.shown[0].displayID, 1u);
    // The HUD shows the brightness the preset gave Monitor A, the display it appears on.
    EXPECT_DOUBLE_EQ(hud.shown[0].reading.value, 0.6);
    // A caption that carries notes stays up 1.2 seconds longer than the setting; the test of an
    // empty preset below expects the plain setting.
    EXPECT_DOUBLE_EQ(hud.shown[0].seconds, model().settings().hudSeconds + 1.2);
}

// The counterpart of the nameless note above: once a default output is known, the note begins with
// its name. The preset holds no display values, so this is its only note.
TEST_F(PresetsTest, AnOutputWithoutAVolumeIsNamedInItsNote)
{
    // Only the id and the name are filled in; the device is given no volume, which is what the
    // preset's 0.2 runs into.
    AudioDeviceInfo lineOut;
    lineOut.id = 7;
    lineOut.name = QStringLiteral("Line Out");
    platform.simulatedAudio().putDevice(lineOut);
    platform.simulatedAudio().putDefault(7, true);
    QCoro::waitFor(model().refreshAudio());
    // Without a known output the model would use the general wording, so the test stops here if
    // the audio refresh found none.
    ASSERT_TRUE(model().systemOutput());
    QCoro::waitFor(model().apply(preset(QStringLiteral("Quiet"), {}, 0.2), false));
    const auto applied = events(QStringLiteral("preset-applied"));
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].value(QStringLiteral("skipped")).toString(),
        QStringLiteral("Line Out has no volume to set"));
}

// The display is listed in the preset, but with no level set. Nothing is skipped, so the HUD shows
// its plain caption and the monitor's own brightness of 0.5.
TEST_F(PresetsTest, AnEmptyPresetIsAppliedWithoutNotes)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    QCoro::waitFor(model().apply(preset(QStringLiteral("Empty"), { { keyOf(modelA), {} } }), true));
    const auto applied = events(QStringLiteral("preset-applied"));
    ASSERT_EQ(applied.size(), 1u);
    // A missing field also reads as an empty string, so this holds whether the event leaves
    // "skipped" out or logs it empty.
    EXPECT_EQ(applied[0].value(QStringLiteral("skipped")).toString(), QString());
    EXPECT_FALSE(activityEntries().back().detail);
    ASSERT_EQ(hud.shown.size(), 1u);
    EXPECT_EQ(hud.shown[0].reading.caption, QStringLiteral("Preset applied"));
    EXPECT_DOUBLE_EQ(hud.shown[0].reading.value, 0.5);
    EXPECT_DOUBLE_EQ(hud.shown[0].seconds, model().settings().hudSeconds);
}

// The same fault that gave "Monitor B didn't answer" above gives no note here, because the
// settings allow software dimming. The 0.4 becomes a gamma factor and has to show up in the
// controller, the gamma state, the row and the settings alike.
TEST_F(PresetsTest, ADisplayDimmedInSoftwareTakesThePresetsBrightness)
{
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"))
        ->setFault(SimulatedMonitor::Fault::DDCOff);
    refresh();
    LumivaneSettings settings = model().settings();
    settings.update(keyOf(modelB), [](DisplaySettings& s) { s.allowSoftwareDimming = true; });
    model().setSettings(settings);

    QCoro::waitFor(
        model().apply(preset(QStringLiteral("Dim"), { { keyOf(modelB), { 0.4, {}, {}, {}, {} } } }), false));
    EXPECT_DOUBLE_EQ(model().controller(keyOf(modelB))->softwareFactor(), 0.4);
    EXPECT_EQ(GammaState::shared().appliedFactor(2), 0.4);
    ASSERT_EQ(model().rows().size(), 1u);
    EXPECT_EQ(model().rows()[0].brightness, 0.4);
    EXPECT_EQ(model().settings().settings(keyOf(modelB)).brightness, 0.4);
    const auto applied = events(QStringLiteral("preset-applied"));
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].value(QStringLiteral("skipped")).toString(), QString());
}

// A preset chosen while a drag's writes are still on their way is what the user asked for last: the
// dragged levels not yet written are dropped, and the preset's level is the one on the monitor, in the row,
// in the settings and in what a quit would keep.
struct PresetOverDrag
{
    const char* name;
    PresetLevel level;
    std::uint8_t code;
    PresetValues values;
    // Pointers to members let one test body check brightness, contrast and volume: each case names
    // the row field and the settings field that belong to its level.
    std::optional<double> DisplayRow::*shown;
    std::optional<double> DisplaySettings::*saved;
};

// GoogleTest calls this to print a parameter, so a failure shows the case's name rather than the
// bytes of the struct.
void PrintTo(const PresetOverDrag& c, std::ostream* out)
{
    *out << c.name;
}

class PresetOverDragTest : public AppModelTest, public testing::WithParamInterface<PresetOverDrag>
{
};

TEST_P(PresetOverDragTest, ThePresetWinsOverTheDraggedLevelsStillOnTheirWay)
{
    const PresetOverDrag& c = GetParam();
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    monitors[1]->clearLog();
    const QString key = keyOf(modelA);
    // Pending and requested levels are looked up under display and level together, so a waiting
    // contrast is not mistaken for a waiting brightness.
    const QString queued = levelKey(key, c.level);

    // What the row shows, each time it changes.
    std::vector<std::optional<double>> shown;
    // Declared after the vector it fills, so it is destroyed first; that ends the connection
    // before the lambda's references go.
    const QObject watching;
    QObject::connect(&model(), &AppModel::rowsChanged, &watching, [&] {
        const std::optional<double> now = model().rows().at(0).*c.shown;
        // The signal may come without a change to this level, so equal neighbours are folded into
        // one entry.
        if (shown.empty() || shown.back() != now)
            shown.push_back(now);
    });

    // With the gate closed, the first drag's 0.1 is stuck on the bus. The second drag's 0.8 can
    // then only wait its turn, and that is the level the preset has to push out.
    gates[1]->close();
    model().drag(c.level, 0.1, key, false, false);
    ASSERT_TRUE(runUntil([&] { return gates[1]->waiting() > 0; }));
    model().drag(c.level, 0.8, key, false, false);
    bool applied = false;
    const Preset evening = preset(QStringLiteral("Evening"), { { key, c.values } });
    // Started instead of waited for: the preset cannot finish until the gate opens further down,
    // so waiting here would hang.
    startTask(&model(), [&]() -> QCoro::Task<> {
        co_await model().apply(evening, false);
        applied = true;
    });
    // The preset starts and asks for its level, which waits behind the drag's write.
    QCoreApplication::processEvents();
    EXPECT_FALSE(model().pendingLevels().contains(queued)) << "the dragged level still waits its turn";
    EXPECT_EQ(model().requestedLevels().at(queued), 0.45) << "a quit now would keep the dragged level";

    gates[1]->open();
    // The preset's end and the empty queue are both awaited, so a late write of the dragged 0.8
    // would still be caught by the next check.
    ASSERT_TRUE(runUntil([&] { return applied && model().drainingLevels().empty(); }));
    // 0.1 was already on its way and lands as 10, then the preset's 0.45 as 45. An 80 here would
    // mean the dropped 0.8 was written after all.
    EXPECT_EQ(setValues(*monitors[1], c.code), (std::vector<std::uint16_t> { 10, 45 }));
    ASSERT_EQ(model().rows().size(), 1u);
    EXPECT_EQ(model().rows()[0].*c.shown, 0.45);
    EXPECT_EQ(model().settings().settings(key).*c.saved, 0.45);
    // The dragged level that landed had been overtaken by the preset's: the row goes straight to the
    // preset's level.
    EXPECT_EQ(shown, (std::vector<std::optional<double>> { 0.45 }));
}

// In each case the place of 0.45 in the values, the VCP code and the two member pointers must mean
// the same level. The names also become part of the test names, where GoogleTest accepts only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Levels, PresetOverDragTest,
    testing::Values(PresetOverDrag { "brightness", PresetLevel::brightness, 0x10, { 0.45, {}, {}, {}, {} },
                        &DisplayRow::brightness, &DisplaySettings::brightness },
        PresetOverDrag { "contrast", PresetLevel::contrast, 0x12, { {}, 0.45, {}, {}, {} },
            &DisplayRow::contrast, &DisplaySettings::contrast },
        PresetOverDrag { "volume", PresetLevel::volume, 0x62, { {}, {}, 0.45, {}, {} }, &DisplayRow::volume,
            &DisplaySettings::volume }),
    [](const testing::TestParamInfo<PresetOverDrag>& info) { return std::string(info.param.name); });

// The preset's level, shown while on its way, never reaches the display: the row goes back to the dragged
// level that did.
TEST_F(PresetsTest, ALevelShownWhileOnItsWayThatIsNotWrittenGivesWayToTheOneThatWas)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    monitors[1]->clearLog();
    const QString key = keyOf(modelA);
    std::vector<std::optional<double>> shown;
    const QObject watching;
    QObject::connect(&model(), &AppModel::rowsChanged, &watching, [&] {
        const std::optional<double> now = model().rows().at(0).brightness;
        if (shown.empty() || shown.back() != now)
            shown.push_back(now);
    });

    gates[1]->close();
    model().drag(PresetLevel::brightness, 0.2, key, false, false);
    ASSERT_TRUE(runUntil([&] { return gates[1]->waiting() > 0; }));
    bool applied = false;
    const Preset evening = preset(QStringLiteral("Evening"), { { key, { 0.45, {}, {}, {}, {} } } });
    startTask(&model(), [&]() -> QCoro::Task<> {
        co_await model().apply(evening, false);
        applied = true;
    });
    QCoreApplication::processEvents();
    // The preset's write gets its turn only after the way out's time is up.
    DisplayController* const c = model().controller(key);
    // The deadline is the present moment, so the drag's write already at the gate still goes
    // through, while the preset's, whose turn comes later, is not sent.
    c->windDown(platform.clock().monotonic());
    gates[1]->open();
    ASSERT_TRUE(runUntil([&] { return applied && model().drainingLevels().empty(); }));
    c->resume();

    EXPECT_EQ(setValues(*monitors[1], 0x10), std::vector<std::uint16_t> { 20 });
    // The row first shows the preset's 0.45 on trust, then falls back to 0.2, the level the
    // monitor was really given.
    EXPECT_EQ(shown, (std::vector<std::optional<double>> { 0.45, 0.2 }));
}

TEST_F(PresetsTest, DeletingAPresetTakesItsSchedulesAndNotifiesOnce)
{
    const Preset kept = preset(QStringLiteral("Day"), {});
    const Preset gone = preset(QStringLiteral("Night"), {});
    model().setPresets({ kept, gone });
    // The deleted preset's two schedules stand on either side of the kept one, so the removal must
    // go through the whole list and not stop at the first match.
    for (const QUuid& fired : { gone.id, kept.id, gone.id }) {
        Schedule schedule;
        schedule.id = QUuid::createUuid();
        schedule.presetID = fired;
        model().addSchedule(schedule);
    }
    // Counting starts after the schedules were added, so what adding them posts at once is left
    // out. Two schedules go, yet one notification is expected.
    int posted = 0;
    QObject::connect(&notifications, &Notifications::posted, [&](const QString& name) {
        if (name == Notifications::schedulesChanged)
            ++posted;
    });
    // The id may be the model's own, as a view hands it on.
    model().deletePreset(model().presets()[1].id);
    QCoreApplication::processEvents();
    EXPECT_EQ(posted, 1);
    ASSERT_EQ(model().presets().size(), 1u);
    ASSERT_EQ(model().schedules().size(), 1u);
    EXPECT_EQ(model().schedules()[0].presetID, kept.id);
    // The files must match the lists in memory, or the deleted preset and its schedules would come
    // back at the next start.
    const QJsonDocument schedules
        = QJsonDocument::fromJson(readFile(support.filePath(QStringLiteral("schedules.json"))));
    EXPECT_EQ(schedules.array().size(), 1);
    const QJsonDocument presets
        = QJsonDocument::fromJson(readFile(support.filePath(QStringLiteral("presets.json"))));
    EXPECT_EQ(presets.array().size(), 1);
}

TEST_F(PresetsTest, SavingClearsTheStarterMarkAndKeepsThePlace)
{
    Preset first = preset(QStringLiteral("Day"), {});
    first.starter = true;
    const Preset second = preset(QStringLiteral("Night"), {});
    model().setPresets({ first, second });
    first.name = QStringLiteral("Morning");
    // The edited copy keeps its id, so it replaces the stored preset at the same index instead of
    // being added as a third.
    model().savePreset(first);
    ASSERT_EQ(model().presets().size(), 2u);
    EXPECT_EQ(model().presets()[0].name, QStringLiteral("Morning"));
    EXPECT_FALSE(model().presets()[0].starter);
    // Already first, so moving up changes nothing; moving down by one then swaps it with the
    // second.
    model().movePreset(first.id, -1);
    EXPECT_EQ(model().presets()[0].id, first.id);
    model().movePreset(first.id, 1);
    EXPECT_EQ(model().presets()[1].id, first.id);
    EXPECT_EQ(events(QStringLiteral("preset-saved")).size(), 1u);
}

TEST_F(PresetsTest, MovingPastEitherEndLeavesTheOrder)
{
    const Preset first = preset(QStringLiteral("Day"), {});
    const Preset second = preset(QStringLiteral("Evening"), {});
    const Preset third = preset(QStringLiteral("Night"), {});
    struct Case
    {
        const char* name;
        QUuid id;
        int offset;
        std::vector<QUuid> order;
    };
    // A move beyond an end is refused, not shortened: the middle preset at index 1 moved by 2
    // would land on 3, past the last index 2, so it stays at 1. An unknown id changes nothing
    // either.
    const Case cases[] = {
        { "last down", third.id, 1, { first.id, second.id, third.id } },
        { "first up", first.id, -1, { first.id, second.id, third.id } },
        { "last two down", second.id, 2, { first.id, second.id, third.id } },
        { "unknown", QUuid::createUuid(), 1, { first.id, second.id, third.id } },
        { "last up", third.id, -1, { first.id, third.id, second.id } },
        { "first down", first.id, 1, { second.id, first.id, third.id } },
    };
    for (const Case& c : cases) {
        // Put back for each case, so that one move doesn't carry over into the next.
        model().setPresets({ first, second, third });
        model().movePreset(c.id, c.offset);
        std::vector<QUuid> order;
        for (const Preset& p : model().presets())
            order.push_back(p.id);
        EXPECT_EQ(order, c.order) << c.name;
    }
}

} // namespace
} // namespace Lumivane::Testing
