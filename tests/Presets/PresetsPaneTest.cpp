/*
 * Drives PresetsPane against a model on simulated hardware and checks its texts, its rows,
 * deleting, reordering, applying, and the drafts it hands to the editor. The static text and draft
 * functions are tested directly; the rest goes through the fixture, where pane() creates the pane
 * on first use and row() reads one of its rows. Actions name a preset by its id string, and
 * results are read back from the rows, the model, the toast or the saved files. Time comes from a
 * virtual clock, so the short-lived "Applied" label can be checked to the millisecond.
 */
#include "Presets/PresetsPane.h"

#include "AppModel/AppModelFixture.h"
#include "Deck/SavedToast.h"
#include "Settings/SchedulesPane.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>

namespace Lumivane::Testing {
namespace {

constexpr std::uint16_t modelA = 0xA001;
constexpr std::uint16_t modelB = 0xB002;

// Each call makes a new id, so presets with equal names remain distinct to the pane and the model.
Preset preset(const QString& name, std::map<QString, PresetValues> values = {},
    const QString& symbol = QStringLiteral("sun.max"))
{
    return { QUuid::createUuid(), name, symbol, std::move(values), std::nullopt, std::nullopt,
        QDateTime::fromSecsSinceEpoch(0) };
}

// Builds the schedule without adding it; presetID is its sole link to a preset, so the id must be
// that of the preset the test stores.
Schedule scheduleFor(const QUuid& presetID, Schedule::Trigger trigger, bool enabled = true)
{
    Schedule schedule;
    schedule.id = QUuid::createUuid();
    schedule.presetID = presetID;
    schedule.trigger = trigger;
    schedule.enabled = enabled;
    return schedule;
}

// The pane takes ids in this form without braces and sends the same form with editRequested, so
// comparing against a braced string would fail.
QString idOf(const Preset& p)
{
    return p.id.toString(QUuid::WithoutBraces);
}

class PresetsPaneTest : public AppModelTest
{
protected:
    ~PresetsPaneTest() override
    {
        // The pane goes first, while the toast, the model and the clock it was given still exist.
        m_pane.reset();
        // The stamp's and the label's waits end, so that nothing waits when the test ends.
        platform.virtualClock().setAutoAdvance(true);
        // Three seconds is well past the 1.4 s for which the label stays.
        platform.virtualClock().advance(std::chrono::seconds(3));
        // Handling one event can post another, so a single pass might leave work behind; the fixed
        // number of rounds keeps the loop from hanging.
        for (int round = 0; round < 20; ++round)
            QCoreApplication::processEvents();
    }

    // Created on the first call and kept afterwards, so a test can prepare the model beforehand,
    // and a pending question, an open draft or the label carries over from one call to the next.
    PresetsPane& pane()
    {
        if (!m_pane)
            m_pane = std::make_unique<PresetsPane>(model(), toast, platform.virtualClock());
        return *m_pane;
    }
    // Returns a copy of the row as it is now, so it has to be called again after a change. The
    // index must exist, which is why tests check the number of rows first where it may have
    // changed.
    QVariantMap row(int index) { return pane().rows().at(index).toMap(); }

    // Declared before the pane, which uses it, and therefore destroyed after it.
    SavedToast toast { platform.virtualClock() };

private:
    std::unique_ptr<PresetsPane> m_pane;
};

TEST(PresetsPaneTexts, DeleteQuestionAndScheduleLine)
{
    const struct
    {
        // Zero schedules drop the clause altogether, and one takes the singular.
        qsizetype count;
        const char* question;
    } questions[] = {
        { 0, "Delete Reading?" },
        { 1, "Delete Reading and its 1 schedule?" },
        { 2, "Delete Reading and its 2 schedules?" },
        { 3, "Delete Reading and its 3 schedules?" },
    };
    for (const auto& c : questions)
        EXPECT_EQ(
            PresetsPane::deleteQuestion(QStringLiteral("Reading"), c.count), QString::fromUtf8(c.question));
}

// The line's clock times are written as the schedules list writes them, on the locale's clock, and a sun
// event mid-sentence starts in lower case.
TEST(PresetsPaneTexts, TheScheduleLineTellsTimeAsTheLocaleDoes)
{
    using Trigger = Schedule::Trigger;
    const QLocale twelveHour(QLocale::English, QLocale::UnitedStates);
    const QLocale twentyFourHour(QLocale::German, QLocale::Germany);
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    // The times are minutes after midnight: 7 * 60 + 30 is 7:30, 0 is 12:00 AM or 00:00, and 12 *
    // 60 is noon. Sun events take a signed offset in minutes, where -30 reads as "30 minutes
    // before", 1 takes the singular and 0 becomes plain "at". Triggers keep the order they are
    // given in, so sunset can come before 10:00. The British row shows that the clock follows the
    // territory and not the language.
    const struct
    {
        // A reference, so the three locales above have to outlive the table.
        const QLocale& locale;
        std::vector<Trigger> triggers;
        // A pattern: the 12-hour clock's space before AM or PM differs between locale data.
        const char* line;
    } cases[] = {
        { twelveHour, {}, "^$" },
        { twentyFourHour, {}, "^$" },
        { twelveHour, { Trigger::sunset(0) }, "^Runs at sunset\\.$" },
        { twentyFourHour, { Trigger::sunrise(0) }, "^Runs at sunrise\\.$" },
        { twelveHour, { Trigger::time(7 * 60 + 30), Trigger::sunset(0) }, "^Runs 7:30.AM, at sunset\\.$" },
        { twentyFourHour, { Trigger::sunset(0), Trigger::time(10 * 60) }, "^Runs at sunset, 10:00\\.$" },
        { british, { Trigger::time(22 * 60 + 5) }, "^Runs 22:05\\.$" },
        { twelveHour, { Trigger::time(0), Trigger::time(12 * 60) }, "^Runs 12:00.AM, 12:00.PM\\.$" },
        { twentyFourHour, { Trigger::time(0), Trigger::time(12 * 60) }, "^Runs 00:00, 12:00\\.$" },
        { twentyFourHour, { Trigger::sunset(-30), Trigger::sunrise(1) },
            "^Runs 30 minutes before sunset, 1 minute after sunrise\\.$" },
    };
    for (const auto& c : cases) {
        const QString line = PresetsPane::scheduleLine(c.triggers, c.locale);
        EXPECT_TRUE(line.contains(QRegularExpression(QString::fromUtf8(c.line))))
            << c.locale.name().toStdString() << ": " << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral(" At "))) << line.toStdString();
        for (const Trigger& trigger : c.triggers) {
            // Only clock times are compared with the label of the schedules list, because sun
            // events differ from it in their first letter.
            if (trigger.kind() == Trigger::Kind::time) {
                EXPECT_TRUE(line.contains(SchedulesPane::triggerLabel(trigger, c.locale)))
                    << line.toStdString();
            }
        }
    }
}

// The application sits in the desktop's tray.
TEST(PresetsPaneTexts, TheCaptionNamesTheTray)
{
    EXPECT_FALSE(PresetsPane::caption().contains(QStringLiteral("menu bar"), Qt::CaseInsensitive))
        << PresetsPane::caption().toStdString();
    EXPECT_TRUE(PresetsPane::caption().contains(QStringLiteral("from the tray")))
        << PresetsPane::caption().toStdString();
}

TEST_F(PresetsPaneTest, EachRowCountsAndNamesItsSchedulesSwitchedOffOrNot)
{
    // The rows write times on the locale's clock: a 24-hour one here.
    const QLocale before;
    // The default locale belongs to the whole process, so it is put back at the end. The checks in
    // between are all EXPECT, which do not return early and so cannot skip that step.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const Preset none = preset(QStringLiteral("None"));
    const Preset one = preset(QStringLiteral("One"));
    const Preset two = preset(QStringLiteral("Two"));
    const Preset three = preset(QStringLiteral("Three"));
    model().setPresets({ none, one, two, three });
    // The schedules are added in mixed order across the presets, so each line has to pick out its
    // own and keep them in the order added. Preset One has just a switched-off schedule and must
    // still show and count it.
    model().addSchedule(scheduleFor(two.id, Schedule::Trigger::time(7 * 60)));
    model().addSchedule(scheduleFor(one.id, Schedule::Trigger::sunset(0), false));
    model().addSchedule(scheduleFor(three.id, Schedule::Trigger::time(7 * 60 + 30)));
    model().addSchedule(scheduleFor(two.id, Schedule::Trigger::sunset(-30)));
    model().addSchedule(scheduleFor(three.id, Schedule::Trigger::sunrise(20), false));
    model().addSchedule(scheduleFor(three.id, Schedule::Trigger::sunset(0)));

    const struct
    {
        const Preset& preset;
        const char* line;
        const char* question;
    } cases[] = {
        { none, "", "Delete None?" },
        { one, "Runs at sunset.", "Delete One and its 1 schedule?" },
        { two, "Runs 07:00, 30 minutes before sunset.", "Delete Two and its 2 schedules?" },
        { three, "Runs 07:30, 20 minutes after sunrise, at sunset.", "Delete Three and its 3 schedules?" },
    };
    // The presets were stored in the order of the table, so the index serves for both the row and
    // the case.
    for (int index = 0; index < 4; ++index) {
        const auto& c = cases[index];
        EXPECT_EQ(row(index)[QStringLiteral("scheduleLine")].toString(), QString::fromUtf8(c.line));
        EXPECT_FALSE(row(index)[QStringLiteral("asking")].toBool());
        // Asking about the next row needs no keep() in between; the new question replaces the
        // earlier one.
        pane().askToDelete(idOf(c.preset));
        EXPECT_EQ(row(index)[QStringLiteral("question")].toString(), QString::fromUtf8(c.question));
        // Only the row last asked asks.
        for (int other = 0; other < 4; ++other)
            EXPECT_EQ(row(other)[QStringLiteral("asking")].toBool(), other == index) << index << other;
    }
    pane().keep();
    for (int index = 0; index < 4; ++index)
        EXPECT_FALSE(row(index)[QStringLiteral("asking")].toBool());
    QLocale::setDefault(before);
}

TEST_F(PresetsPaneTest, DeleteTakesThePresetAndEverySchedulThatFiresItIntoTheFiles)
{
    const Preset kept = preset(QStringLiteral("Day"));
    const Preset gone = preset(QStringLiteral("Night"));
    model().setPresets({ kept, gone });
    // The schedule to keep stands between the two to delete, and one of those is switched off, so
    // removing just the first match or just the enabled ones would fail.
    model().addSchedule(scheduleFor(gone.id, Schedule::Trigger::time(60)));
    model().addSchedule(scheduleFor(kept.id, Schedule::Trigger::time(120)));
    model().addSchedule(scheduleFor(gone.id, Schedule::Trigger::sunset(0), false));
    pane().askToDelete(idOf(gone));
    pane().confirmDelete(idOf(gone));

    EXPECT_TRUE(toast.isVisible());
    EXPECT_FALSE(pane().confirmingDelete());
    ASSERT_EQ(pane().rows().size(), 1);
    EXPECT_EQ(row(0)[QStringLiteral("name")].toString(), QStringLiteral("Day"));
    // The file is read right after confirmDelete() without running the event loop, so the change
    // must already be on disk. Missing or broken JSON would parse to an empty array and fail the
    // size check.
    const QJsonArray schedules
        = QJsonDocument::fromJson(readFile(support.filePath(QStringLiteral("schedules.json")))).array();
    ASSERT_EQ(schedules.size(), 1);
    EXPECT_EQ(QUuid::fromString(schedules[0].toObject()[QStringLiteral("presetID")].toString()), kept.id);
    const QJsonArray presets
        = QJsonDocument::fromJson(readFile(support.filePath(QStringLiteral("presets.json")))).array();
    EXPECT_EQ(presets.size(), 1);
}

TEST_F(PresetsPaneTest, RowsFollowTheModelsOrderAndOnlyTheEndsCannotMove)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Studio 27"));
    refresh();
    const Preset a = preset(QStringLiteral("Day"), { { keyOf(modelA), { 0.8, {}, {}, {}, {} } } });
    const Preset b = preset(QStringLiteral("Evening"), {}, QStringLiteral("moon"));
    const Preset c = preset(QStringLiteral("Night"));
    // With a single preset its row is both first and last, so it can move neither way.
    model().setPresets({ a });
    ASSERT_EQ(pane().rows().size(), 1);
    EXPECT_FALSE(row(0)[QStringLiteral("canMoveUp")].toBool());
    EXPECT_FALSE(row(0)[QStringLiteral("canMoveDown")].toBool());
    EXPECT_EQ(row(0)[QStringLiteral("lines")].toStringList(),
        QStringList { QStringLiteral("Studio 27: brightness 80%") });
    EXPECT_EQ(row(0)[QStringLiteral("applyLabel")].toString(), QStringLiteral("Apply"));
    EXPECT_EQ(row(0)[QStringLiteral("moveUpName")].toString(), QStringLiteral("Move Day up"));
    EXPECT_EQ(row(0)[QStringLiteral("deleteName")].toString(), QStringLiteral("Delete Day"));

    // Attached after the pane exists and has its first rows, so it counts just what the second
    // setPresets() causes.
    QSignalSpy changed(&pane(), &PresetsPane::rowsChanged);
    model().setPresets({ a, b, c });
    // More than one signal is allowed; what matters is that the change is announced.
    EXPECT_GE(changed.count(), 1);
    const bool up[] = { false, true, true };
    const bool down[] = { true, true, false };
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(row(index)[QStringLiteral("canMoveUp")].toBool(), up[index]) << index;
        EXPECT_EQ(row(index)[QStringLiteral("canMoveDown")].toBool(), down[index]) << index;
    }
    EXPECT_EQ(row(1)[QStringLiteral("symbol")].toString(), QStringLiteral("moon"));
    EXPECT_EQ(row(1)[QStringLiteral("lines")].toStringList(),
        QStringList { QStringLiteral("Sets nothing yet. Edit it to choose levels.") });

    // Night goes up one place, giving Day, Night, Evening; then Day goes down one, giving Night,
    // Day, Evening.
    pane().moveUp(idOf(c));
    EXPECT_TRUE(toast.isVisible());
    pane().moveDown(idOf(a));
    QStringList names;
    for (const Preset& p : model().presets())
        names.append(p.name);
    EXPECT_EQ(
        names, (QStringList { QStringLiteral("Night"), QStringLiteral("Day"), QStringLiteral("Evening") }));
}

TEST_F(PresetsPaneTest, APressDuringAppliedAppliesAgainAndTheFirstRunClearsTheLabel)
{
    // From here time moves only when the test advances it, so the label cannot expire while
    // waiting for a run to end.
    platform.virtualClock().setAutoAdvance(false);
    const Preset reading = preset(QStringLiteral("Reading"));
    const Preset other = preset(QStringLiteral("Other"));
    model().setPresets({ reading, other });
    const auto label = [&](int index) { return row(index)[QStringLiteral("applyLabel")].toString(); };

    // Each run has ended, and its wait begun, once its event is written.
    const auto runs = [&](std::size_t count) {
        return Testing::runUntil([&] { return events(QStringLiteral("preset-applied")).size() >= count; });
    };

    pane().apply(idOf(reading));
    // The label changes with the press itself, before the run has written its event.
    EXPECT_EQ(label(0), QStringLiteral("Applied"));
    ASSERT_TRUE(runs(1));
    platform.virtualClock().advance(std::chrono::milliseconds(1000));
    // The first run ended at 0 ms and this one ends at 1000 ms, so their waits are due at 1400 ms
    // and 2400 ms.
    pane().apply(idOf(reading));
    ASSERT_TRUE(runs(2));
    EXPECT_EQ(label(0), QStringLiteral("Applied"));

    // 1.4 s after the first run ended, though the second one's time is not up.
    platform.virtualClock().advance(std::chrono::milliseconds(399));
    QCoreApplication::processEvents();
    EXPECT_EQ(label(0), QStringLiteral("Applied"));
    // This reaches 1400 ms, where the first run's wait clears the label although the second press
    // came later.
    platform.virtualClock().advance(std::chrono::milliseconds(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(label(0), QStringLiteral("Apply"));
    EXPECT_FALSE(pane().applied());
    // The second run's end leaves it so.
    platform.virtualClock().advance(std::chrono::milliseconds(1000));
    // Now at 2400 ms, when the second run's wait is over and finds nothing left to clear.
    QCoreApplication::processEvents();
    EXPECT_EQ(label(0), QStringLiteral("Apply"));

    // Another row takes the label; the earlier run leaves it there.
    pane().apply(idOf(reading));
    ASSERT_TRUE(runs(3));
    platform.virtualClock().advance(std::chrono::milliseconds(500));
    // The third run ended at 2400 ms and is due at 3800 ms; this one comes at 2900 ms and is due
    // at 4300 ms.
    pane().apply(idOf(other));
    EXPECT_EQ(label(0), QStringLiteral("Apply"));
    EXPECT_EQ(label(1), QStringLiteral("Applied"));
    ASSERT_TRUE(runs(4));
    platform.virtualClock().advance(std::chrono::milliseconds(1000));
    // At 3900 ms the third run's wait has passed, but the label belongs to the other row by now
    // and must stay.
    QCoreApplication::processEvents();
    EXPECT_EQ(label(1), QStringLiteral("Applied"));
    platform.virtualClock().advance(std::chrono::milliseconds(400));
    QCoreApplication::processEvents();
    EXPECT_EQ(label(1), QStringLiteral("Apply"));
    // Four presses gave four runs, so the press made while "Applied" was showing was not
    // swallowed.
    EXPECT_EQ(events(QStringLiteral("preset-applied")).size(), 4u);
}

TEST_F(PresetsPaneTest, ANewDraftTakesTheLevelsThatCanBeSetAgainWithoutVolumes)
{
    // No display at all.
    pane().newPreset();
    ASSERT_TRUE(pane().editingDraft());
    EXPECT_TRUE(pane().editingDraft()->values.empty());

    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Studio 27"));
    // The fault is set before refresh(), so this monitor does not answer when the model looks at
    // it. Software dimming, allowed below, is then what gives it a level.
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Office 24"))
        ->setFault(SimulatedMonitor::Fault::DDCOff);
    refresh();
    LumivaneSettings settings = model().settings();
    settings.update(keyOf(modelB), [](DisplaySettings& s) { s.allowSoftwareDimming = true; });
    model().setSettings(settings);
    // Taken before the draft is made, to compare the draft with what the model reports and not
    // with fixed numbers.
    const auto current = model().currentLevels().values;
    ASSERT_TRUE(current.contains(keyOf(modelA)));

    // Attached after the first newPreset(), so the count of 1 covers the second call alone.
    QSignalSpy requested(&pane(), &PresetsPane::editRequested);
    pane().newPreset();
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested[0][0].toString(), QString());
    EXPECT_TRUE(pane().editingIsNew());
    const Preset& draft = *pane().editingDraft();
    ASSERT_EQ(draft.values.size(), 2u);
    // The expected values are the current ones with nothing but the volume removed.
    PresetValues expectedA = current.at(keyOf(modelA));
    expectedA.volume.reset();
    EXPECT_EQ(draft.values.at(keyOf(modelA)), expectedA);
    // Without this check the comparison above would also pass if both sides held no brightness.
    EXPECT_TRUE(draft.values.at(keyOf(modelA)).brightness);
    const PresetValues& dimmed = draft.values.at(keyOf(modelB));
    EXPECT_TRUE(dimmed.brightness);
    // A display dimmed in software contributes its brightness and nothing else.
    EXPECT_FALSE(dimmed.contrast || dimmed.volume || dimmed.muted || dimmed.inputSource);
    EXPECT_TRUE(draft.name.isEmpty());
    EXPECT_FALSE(draft.systemVolume);
    EXPECT_FALSE(draft.starter);
    // The draft has its id before it is saved.
    EXPECT_FALSE(draft.id.isNull());
}

TEST(PresetsPaneDraft, StripsEveryVolumeAndTakesTheFirstFreeSymbol)
{
    const std::map<QString, PresetValues> current { { QStringLiteral("a"), { 0.5, 0.6, 0.7, {}, {} } },
        { QStringLiteral("b"), { 0.2, {}, 0.1, {}, {} } } };
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1000);
    const QUuid id = QUuid::createUuid();
    // The id and the time are passed in, so the draft can be checked against exact values.
    const Preset draft = PresetsPane::newPresetDraft(current, {}, id, now);
    EXPECT_EQ(draft.values.at(QStringLiteral("a")), (PresetValues { 0.5, 0.6, {}, {}, {} }));
    EXPECT_EQ(draft.values.at(QStringLiteral("b")), (PresetValues { 0.2, {}, {}, {}, {} }));
    EXPECT_EQ(draft.symbol, QStringLiteral("sun.max"));
    EXPECT_EQ(draft.id, id);
    EXPECT_EQ(draft.createdAt, now);

    std::vector<Preset> stored;
    // The first symbols of the list are marked as taken, as many as the count says. One taken
    // leads to the second symbol, nine to the tenth, "sparkles". With ten taken "sparkles" is in
    // use as well, yet it is chosen again, so a draft still gets a symbol when the free ones run
    // out.
    const struct
    {
        qsizetype taken;
        const char* symbol;
    } cases[] = { { 1, "sun.haze" }, { 2, "moon" }, { 9, "sparkles" }, { 10, "sparkles" } };
    for (const auto& c : cases) {
        stored.clear();
        for (qsizetype i = 0; i < c.taken; ++i)
            stored.push_back(preset(QStringLiteral("P"), {}, Preset::symbols()[i]));
        EXPECT_EQ(PresetsPane::newPresetDraft({}, stored, id, now).symbol, QString::fromUtf8(c.symbol))
            << c.taken;
    }
    // A gap is filled first.
    stored = { preset(QStringLiteral("P"), {}, QStringLiteral("moon")) };
    // Only the third symbol is in use, so the search starts from the beginning of the list and not
    // after the last one taken.
    EXPECT_EQ(PresetsPane::newPresetDraft({}, stored, id, now).symbol, QStringLiteral("sun.max"));
}

TEST_F(PresetsPaneTest, FinishingStoresOnlyASavedPresetKeepingAnEditedOnesPlace)
{
    const Preset a = preset(QStringLiteral("Day"));
    const Preset b = preset(QStringLiteral("Night"));
    model().setPresets({ a, b });

    pane().newPreset();
    EXPECT_TRUE(pane().isEditing());
    // An empty result means the editor was cancelled: editing ends, nothing is stored and no toast
    // appears. This is checked before the first save, since the toast stays visible after that.
    pane().finish(std::nullopt);
    EXPECT_FALSE(pane().isEditing());
    EXPECT_EQ(model().presets().size(), 2u);
    EXPECT_FALSE(toast.isVisible());

    pane().newPreset();
    // A copy, because finish() ends the editing that the draft belongs to.
    Preset made = *pane().editingDraft();
    made.name = QStringLiteral("Film");
    pane().finish(made);
    EXPECT_FALSE(pane().isEditing());
    EXPECT_TRUE(toast.isVisible());
    ASSERT_EQ(model().presets().size(), 3u);
    // A new preset goes to the end of the list.
    EXPECT_EQ(model().presets()[2].name, QStringLiteral("Film"));

    QSignalSpy requested(&pane(), &PresetsPane::editRequested);
    pane().edit(idOf(a));
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested[0][0].toString(), idOf(a));
    EXPECT_FALSE(pane().editingIsNew());
    Preset edited = *pane().editingDraft();
    // Editing starts from the stored preset unchanged, including its id, which is how finish() can
    // find the one to replace.
    EXPECT_EQ(edited, a);
    edited.name = QStringLiteral("Daylight");
    pane().finish(edited);
    // The edited preset keeps index 0 and the count stays at 3, so it was replaced in place and
    // not removed and added again.
    EXPECT_EQ(model().presets()[0].name, QStringLiteral("Daylight"));
    EXPECT_EQ(model().presets()[0].id, a.id);
    EXPECT_EQ(model().presets().size(), 3u);
}

} // namespace
} // namespace Lumivane::Testing
