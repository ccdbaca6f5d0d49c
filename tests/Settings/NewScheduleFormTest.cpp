/*
 * Tests the form that adds schedules, from its parts up to the whole. The static functions that
 * read the minutes, the time field's conversions and the weekday picker are checked alone with
 * tables. The fixture then sets a form on the simulated model: tests pick from its menus, call add
 * and read the schedule back from the model. Because each add appends, the newest schedule is the
 * last one in the list.
 */
#include "Settings/NewScheduleForm.h"

#include "Deck/SavedToast.h"
#include "LumivaneCore/Notifications.h"
#include "SettingsModelFixture.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

// The minutes field.

struct OffsetCase
{
    // The minutes are the signed result, negative for before, and tidy is the text the field
    // should hold afterwards, without a sign.
    const char* typed;
    bool after;
    int minutes;
    const char* tidy;
};

TEST(NewScheduleFormOffset, TheTypedMinutesAreReadCappedAndSignedByBeforeOrAfter)
{
    // A typed sign is dropped and the choice of before or after sets the sign instead, so "-45"
    // with after gives 45. Values above 180 are cut to 180, and text that is no whole number gives
    // 0. The cap reaches up to the largest 64-bit number: 9223372036854775807 gives 180, but one
    // more gives 0, and so does its negative.
    const OffsetCase cases[] = {
        { "", true, 0, "" },
        { "   ", true, 0, "" },
        { "45", true, 45, "45" },
        { "45", false, -45, "45" },
        { "-45", true, 45, "45" },
        { "-45", false, -45, "45" },
        { " \t30\u2003", true, 30, "30" },
        { "+200", true, 180, "180" },
        { "200", false, -180, "180" },
        { "180", true, 180, "180" },
        { "181", true, 180, "180" },
        { "007", true, 7, "7" },
        { "0", true, 0, "" },
        { "-0", false, 0, "" },
        { "1", true, 1, "1" },
        { "abc", true, 0, "" },
        { "4.5", true, 0, "" },
        { "4 5", true, 0, "" },
        { "+", true, 0, "" },
        { "-", false, 0, "" },
        { "+-5", true, 0, "" },
        { "--5", true, 0, "" },
        { "5min", true, 0, "" },
        { "\n5", true, 0, "" },
        { "9223372036854775807", true, 180, "180" },
        { "-9223372036854775807", false, -180, "180" },
        { "-9223372036854775808", true, 0, "" },
        { "-9223372036854775808", false, 0, "" },
        { "9223372036854775808", true, 0, "" },
        { "99999999999999999999999", false, 0, "" },
        { "\u0665", true, 0, "" },
    };
    for (const OffsetCase& test : cases) {
        SCOPED_TRACE(std::string("\"") + test.typed + "\" " + (test.after ? "after" : "before"));
        const QString typed = QString::fromUtf8(test.typed);
        EXPECT_EQ(NewScheduleForm::offsetMinutes(typed, test.after), test.minutes);
        const QString tidy = NewScheduleForm::tidyOffset(typed);
        EXPECT_EQ(tidy, QString::fromUtf8(test.tidy));
        // The tidied text must read back as the same offset. "-45" with before becomes "45", which
        // with before is again -45.
        EXPECT_EQ(NewScheduleForm::offsetMinutes(tidy, test.after), test.minutes)
            << "tidying keeps the value";
    }
}

TEST(NewScheduleFormOffset, AProblemIsNamedForTextThatIsNotMinutesInRange)
{
    const QString notANumber = QStringLiteral("Minutes need a whole number, 0 to 180.");
    const QString outOfRange = QStringLiteral("Minutes run from 0 to 180; this keeps 180.");
    // An empty problem means that the text is accepted. The sign does not matter for the range, so
    // -45 is fine and -181 is not, and a number too long to read counts as no number instead of
    // one out of range.
    const struct
    {
        const char* typed;
        QString problem;
    } cases[] = {
        { "", {} },
        { " \t", {} },
        { "0", {} },
        { "45", {} },
        { "-45", {} },
        { "+180", {} },
        { "007", {} },
        { "abc", notANumber },
        { "nan", notANumber },
        { "inf", notANumber },
        { "4.5", notANumber },
        { "1e2", notANumber },
        { "-", notANumber },
        { "99999999999999999999999", notANumber },
        { "999", outOfRange },
        { "181", outOfRange },
        { "-181", outOfRange },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewScheduleForm::offsetProblem(QString::fromLatin1(c.typed)), c.problem) << c.typed;
}

// The time field.

TEST(VanesTimeFieldParts, ShowsA12HourClockInStepsOf5)
{
    using Parts = VanesTimeField::Parts;
    // The parts are the hour from 1 to 12, the minute and whether it is PM.
    EXPECT_EQ(VanesTimeField::parts(QTime(20, 0)), (Parts { 8, 0, true }));
    EXPECT_EQ(VanesTimeField::parts(QTime(0, 0)), (Parts { 12, 0, false }));
    EXPECT_EQ(VanesTimeField::parts(QTime(12, 0)), (Parts { 12, 0, true }));
    // Minutes are rounded down to a step of 5, so 9:07 shows 9:05. Rounding 23:59 down gives
    // 23:55; rounding up would have run into the next day.
    EXPECT_EQ(VanesTimeField::parts(QTime(9, 7)), (Parts { 9, 5, false }));
    EXPECT_EQ(VanesTimeField::parts(QTime(23, 59)), (Parts { 11, 55, true }));
}

TEST(VanesTimeFieldParts, SettingAPartKeepsTheOthersAndFloorsTheMinute)
{
    // A part left empty is one that the user did not touch.
    struct Case
    {
        QTime from;
        std::optional<int> hour;
        std::optional<int> minute;
        std::optional<bool> pm;
        QTime to;
    };
    // Hours are on the 12-hour clock and stay in the half of the day the time is in: 12 turns
    // 15:30 into 12:30 but 3:30 into 0:30. The minute is rounded down even when another part is
    // set, so 9:07 switched to PM becomes 21:05.
    const Case cases[] = {
        { QTime(9, 7), {}, {}, true, QTime(21, 5) },
        { QTime(20, 0), {}, {}, false, QTime(8, 0) },
        { QTime(15, 30), 12, {}, {}, QTime(12, 30) },
        { QTime(3, 30), 12, {}, {}, QTime(0, 30) },
        { QTime(12, 0), {}, {}, false, QTime(0, 0) },
        { QTime(0, 0), {}, {}, true, QTime(12, 0) },
        { QTime(20, 0), {}, 55, {}, QTime(20, 55) },
        { QTime(9, 7), 10, {}, {}, QTime(10, 5) },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.from.toString().toStdString());
        EXPECT_EQ(VanesTimeField::set(test.from, test.hour, test.minute, test.pm), test.to);
    }
}

// The weekday picker.

TEST(WeekdayPickerDays, RunSundayToSaturdayNumberedAsSchedulesStoreThem)
{
    const auto& days = WeekdayPicker::dayList();
    // 2026-06-14 is a Sunday.
    for (int i = 0; i < 7; ++i) {
        // Qt numbers the weekdays from Monday as 1 to Sunday as 7, so the picker's numbers are
        // checked against the schedule's own numbering of real dates. The names are compared with
        // the C locale, which is English on every machine.
        const QDate date = QDate(2026, 6, 14).addDays(i);
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(days[size_t(i)].number, Schedule::weekdayNumber(date));
        EXPECT_EQ(days[size_t(i)].name, QLocale::c().dayName(date.dayOfWeek()));
    }
}

// An empty selection stands for every day, so letting go of the last picked day brings back the
// note the picker began with.
TEST(WeekdayPickerDays, PressingABoxPicksItOrLetsItGo)
{
    WeekdayPicker picker;
    EXPECT_EQ(picker.note(), QStringLiteral("Every day"));
    picker.toggle(2);
    picker.toggle(4);
    EXPECT_EQ(picker.selection(), (std::set<int> { 2, 4 }));
    EXPECT_EQ(picker.note(), QStringLiteral("Only on the days picked"));
    picker.toggle(2);
    EXPECT_EQ(picker.selection(), (std::set<int> { 4 }));
    picker.toggle(4);
    EXPECT_TRUE(picker.selection().empty());
    EXPECT_EQ(picker.note(), QStringLiteral("Every day"));
}

// The form on the simulated model.

class NewScheduleFormTest : public Testing::SettingsModelFixture
{
protected:
    // The body of a destructor runs before the members are destroyed, so the toast, the form and
    // the spy still exist while the clock moves.
    ~NewScheduleFormTest() override
    {
        // The stamp's hide ends, so that nothing waits when the test ends.
        platform.virtualClock().advance(std::chrono::seconds(2));
        // Handling one event can post another, so the queue is run several times; the fixed count
        // makes sure that the loop ends.
        for (int round = 0; round < 20; ++round)
            QCoreApplication::processEvents();
    }

    // Appends a preset by copying the model's list, adding to it and handing the whole list back.
    // The returned copy carries the new id, by which a test can tell which preset a schedule got.
    Preset addPreset(const QString& name)
    {
        Preset preset;
        preset.id = QUuid::createUuid();
        preset.name = name;
        preset.symbol = QStringLiteral("moon");
        std::vector<Preset> presets = model.presets();
        presets.push_back(preset);
        model.setPresets(std::move(presets));
        return preset;
    }

    // Declared before the form, which takes it when it is built and so must also be destroyed
    // first.
    SavedToast toast { platform.virtualClock() };
    // A 12-hour clock, whatever the machine's locale.
    NewScheduleForm form { model, toast, platform.virtualClock(),
        QLocale(QLocale::English, QLocale::UnitedStates) };
    // Listens from the moment the fixture is built, so a count covers the whole test.
    QSignalSpy posted { &notifications, &Notifications::posted };
};

// A schedule needs a preset to apply, so add answers false and leaves both the model and the toast
// alone.
TEST_F(NewScheduleFormTest, WithNoPresetNothingIsAdded)
{
    EXPECT_FALSE(form.hasPresets());
    EXPECT_FALSE(form.add());
    EXPECT_TRUE(model.schedules().empty());
    EXPECT_FALSE(toast.isVisible());
}

TEST_F(NewScheduleFormTest, TheDefaultsAddAnEveningScheduleForTheFirstPresetEveryDay)
{
    const Preset first = addPreset(QStringLiteral("Evening"));
    addPreset(QStringLiteral("Morning"));
    EXPECT_EQ(form.presetMenu()->currentLabel(), QStringLiteral("Evening"));
    form.weekdays()->toggle(2);
    ASSERT_TRUE(form.add());
    ASSERT_EQ(model.schedules().size(), 1U);
    const Schedule added = model.schedules().front();
    EXPECT_FALSE(added.id.isNull());
    EXPECT_TRUE(added.enabled);
    EXPECT_EQ(added.presetID, first.id);
    // Times are stored as minutes after midnight: 1200 is 20 times 60, or 8 PM.
    EXPECT_EQ(added.trigger, Schedule::Trigger::time(1200));
    EXPECT_EQ(added.weekdays, (std::set<int> { 2 }));
    EXPECT_TRUE(form.weekdays()->selection().empty()) << "the days go back to every day";
    EXPECT_EQ(posted.count(), 1);
    EXPECT_TRUE(toast.isVisible());

    // The same form can be used again at once. The second schedule gets an id of its own, and it
    // holds no weekdays because the first add cleared them.
    ASSERT_TRUE(form.add());
    ASSERT_EQ(model.schedules().size(), 2U);
    EXPECT_NE(model.schedules()[1].id, added.id);
    EXPECT_TRUE(model.schedules()[1].weekdays.empty());
}

TEST_F(NewScheduleFormTest, ASunScheduleTakesThePickedPresetAndTheTidiedOffset)
{
    addPreset(QStringLiteral("Evening"));
    const Preset night = addPreset(QStringLiteral("Night"));
    // chooseAt takes a position counted from 0, so 1 is the second preset, and 2 in the kind menu
    // is sunset.
    form.presetMenu()->list()->chooseAt(1);
    form.kindMenu()->list()->chooseAt(2);
    EXPECT_FALSE(form.atTime());
    EXPECT_EQ(form.offsetFieldName(), QStringLiteral("Minutes from sunset"));
    EXPECT_TRUE(form.showsLocationWarning());
    // The minus sign typed here and the choice of before do not cancel out: the offset is 45
    // minutes before sunset.
    form.setOffsetText(QStringLiteral("-45"));
    form.setOffsetAfter(false);
    EXPECT_EQ(form.offsetLine(), Schedule::Trigger::sunset(-45).label() + QLatin1Char('.'));
    ASSERT_TRUE(form.add());
    const Schedule added = model.schedules().back();
    EXPECT_EQ(added.presetID, night.id);
    EXPECT_EQ(added.trigger, Schedule::Trigger::sunset(-45));
    // Adding tidies the field as well, without a separate commit; the sign is gone because before
    // already says it.
    EXPECT_EQ(form.offsetText(), QStringLiteral("45"));
}

TEST_F(NewScheduleFormTest, TheOnlyPresetLinksToThePresetsPane)
{
    addPreset(QStringLiteral("Evening"));
    EXPECT_TRUE(form.presetMenu()->isOnlyChoice());
    // The form does not open the pane itself. It leaves the request in the model as the pending
    // pane.
    form.openPresets();
    EXPECT_EQ(model.pendingPane(), SettingsPane::presets);
}

TEST_F(NewScheduleFormTest, TheTimeMenusWriteTheTimeTheScheduleGets)
{
    addPreset(QStringLiteral("Evening"));
    // On the 12-hour clock the list starts at 1, so position 8 holds 9. The minutes go in steps of
    // 5, so position 11 holds 55.
    form.timeField()->hourMenu()->list()->chooseAt(8); // 9
    form.timeField()->minuteMenu()->list()->chooseAt(11); // :55
    // The form starts at 8 PM and a new hour keeps the half of the day, so without this step the
    // schedule would be stored for 21:55.
    form.timeField()->setPm(false);
    ASSERT_TRUE(form.add());
    EXPECT_EQ(model.schedules().back().trigger, Schedule::Trigger::time(9 * 60 + 55));
}

TEST_F(NewScheduleFormTest, OnATwentyFourHourClockTheHourMenuHoldsTheDaysHours)
{
    addPreset(QStringLiteral("Evening"));
    // A second form on the fixture's model, so what it adds lands in the same list of schedules.
    NewScheduleForm german(model, toast, platform.virtualClock(), QLocale(QLocale::German, QLocale::Germany));
    VanesTimeField* time = german.timeField();
    EXPECT_EQ(time->hourMenu()->currentLabel(), QStringLiteral("20"));
    ASSERT_EQ(time->hourMenu()->list()->count(), 24);
    // On this clock the list starts at 0, so a position and its hour are the same number.
    time->hourMenu()->list()->chooseAt(7);
    EXPECT_EQ(time->hourMenu()->currentLabel(), QStringLiteral("07"));
    time->hourMenu()->list()->chooseAt(21);
    time->minuteMenu()->list()->chooseAt(11); // :55
    ASSERT_TRUE(german.add());
    EXPECT_EQ(model.schedules().back().trigger, Schedule::Trigger::time(21 * 60 + 55));
}

// Minutes that are no number are no offset: such a schedule is not added as one at the sun event, and
// the field keeps the words, so their problem stays in view.
TEST_F(NewScheduleFormTest, ASunScheduleIsAddedOnlyWithMinutesThatReadAsAnOffset)
{
    addPreset(QStringLiteral("Evening"));
    // The added flag is the expected answer for every step below: whether the text can be read,
    // whether the form can add, whether it does, and whether a line and a problem are shown.
    const struct
    {
        const char* typed;
        bool added;
        // The field after the commit, and the offset added.
        const char* kept;
        int minutes;
    } cases[] = {
        { "", true, "", 0 },
        { "  ", true, "", 0 },
        { "20", true, "20", 20 },
        { "-20", true, "20", 20 },
        { "0", true, "", 0 },
        { "999", true, "180", 180 },
        { "abc", false, "abc", 0 },
        { "4.5", false, "4.5", 0 },
        { "5min", false, "5min", 0 },
        { "-", false, "-", 0 },
        { "99999999999999999999999", false, "99999999999999999999999", 0 },
    };
    for (const Schedule::Trigger::Kind kind :
        { Schedule::Trigger::Kind::sunrise, Schedule::Trigger::Kind::sunset }) {
        // The same form serves every case, so each one has to replace the text that the case
        // before it left in the field.
        form.setKind(kind);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + " " + Schedule::Trigger::kindKey(kind).toStdString());
            const QString typed = QString::fromUtf8(c.typed);
            EXPECT_EQ(NewScheduleForm::offsetReadable(typed), c.added);
            form.setOffsetText(typed);
            EXPECT_EQ(form.canAdd(), c.added);
            // Schedules pile up from case to case, so the size is compared with the one just
            // before the add.
            const std::size_t before = model.schedules().size();
            EXPECT_EQ(form.add(), c.added);
            ASSERT_EQ(model.schedules().size(), before + (c.added ? 1 : 0));
            // After a refused add the last schedule belongs to an earlier case, so its offset
            // would say nothing about this one.
            if (c.added) {
                EXPECT_EQ(model.schedules().back().trigger.offsetMinutes(), c.minutes);
            }
            // A time is shown only for minutes that can be read.
            EXPECT_EQ(form.offsetLine().isEmpty(), !c.added);
            // Text that can be read is tidied by now, and text that cannot stays as typed.
            form.commitOffset();
            EXPECT_EQ(form.offsetText(), QString::fromUtf8(c.kept));
            // 999 has no problem left at this point, because the field now holds 180.
            EXPECT_EQ(form.offsetProblem().isEmpty(), c.added);
        }
    }
    // A clock time does not read the minutes.
    form.setOffsetText(QStringLiteral("abc"));
    // Starts after the unreadable text was set, so it counts only what the change of kind causes:
    // the form can add again although the text is still "abc".
    QSignalSpy canAdd(&form, &NewScheduleForm::canAddChanged);
    form.setKind(Schedule::Trigger::Kind::time);
    EXPECT_GE(canAdd.count(), 1);
    EXPECT_TRUE(form.canAdd());
    EXPECT_TRUE(form.add());
    EXPECT_EQ(model.schedules().back().trigger.kind(), Schedule::Trigger::Kind::time);
}

// Noon and midnight as chosen in the menus, on either clock, from a morning and an evening start: the
// hour that reads 12 is the one place where the 12-hour and the 24-hour numbering part ways.
TEST_F(NewScheduleFormTest, NoonAndMidnightChosenInTheMenusAreStoredAsChosen)
{
    addPreset(QStringLiteral("Evening"));
    const QLocale twelveHour(QLocale::English, QLocale::UnitedStates);
    const QLocale twentyFourHour(QLocale::German, QLocale::Germany);
    const struct
    {
        const char* name;
        // A reference to one of the two locales above, which therefore have to outlive the table.
        const QLocale& locale;
        QTime from;
        // The hour menu's value, and on a 12-hour clock the AM/PM choice after it.
        int hourChoice;
        // Empty on a 24-hour clock, where the hour alone settles the time.
        std::optional<bool> pm;
        int storedMinutes;
    } cases[] = {
        { "12 PM from morning", twelveHour, QTime(9, 30), 12, true, 12 * 60 + 30 },
        { "12 PM from evening", twelveHour, QTime(20, 15), 12, true, 12 * 60 + 15 },
        { "12 AM from morning", twelveHour, QTime(9, 30), 12, false, 30 },
        { "12 AM from evening", twelveHour, QTime(20, 15), 12, false, 15 },
        { "11 AM", twelveHour, QTime(20, 15), 11, false, 11 * 60 + 15 },
        { "1 PM", twelveHour, QTime(9, 30), 1, true, 13 * 60 + 30 },
        { "12 from morning", twentyFourHour, QTime(9, 30), 12, std::nullopt, 12 * 60 + 30 },
        { "12 from evening", twentyFourHour, QTime(20, 15), 12, std::nullopt, 12 * 60 + 15 },
        { "00 from morning", twentyFourHour, QTime(9, 30), 0, std::nullopt, 30 },
        { "00 from evening", twentyFourHour, QTime(20, 15), 0, std::nullopt, 15 },
        { "11 from evening", twentyFourHour, QTime(20, 15), 11, std::nullopt, 11 * 60 + 15 },
        { "13 from morning", twentyFourHour, QTime(9, 30), 13, std::nullopt, 13 * 60 + 30 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a form of its own, so no choice from an earlier one carries over.
        NewScheduleForm clockForm(model, toast, platform.virtualClock(), c.locale);
        VanesTimeField* time = clockForm.timeField();
        time->setTime(c.from);
        const QList<MenuChoice>& hours = time->hourMenu()->choices();
        // The hour is looked up by its value because its position depends on the clock: the
        // 24-hour list starts at 0 and the 12-hour list does not.
        const auto at = std::find_if(hours.begin(), hours.end(),
            [&](const MenuChoice& choice) { return choice.value.toInt() == c.hourChoice; });
        ASSERT_NE(at, hours.end());
        time->hourMenu()->list()->chooseAt(int(at - hours.begin()));
        // The hour comes first and the half of the day after it, as a user would do it. From 9:30,
        // choosing 12 gives 0:30, and PM then makes it 12:30, stored as 750. From 20:15, choosing
        // 12 gives 12:15, and AM then makes it 0:15, stored as 15.
        if (c.pm)
            time->setPm(*c.pm);
        // Checked after the AM or PM choice, which must leave the chosen hour's label as it was.
        EXPECT_EQ(time->hourMenu()->currentLabel(), at->label);
        ASSERT_TRUE(clockForm.add());
        EXPECT_EQ(model.schedules().back().trigger, Schedule::Trigger::time(c.storedMinutes));
    }
}

} // namespace
} // namespace Lumivane
