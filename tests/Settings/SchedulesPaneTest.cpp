/*
 * Exercises the schedules pane, its location card and its texts on top of the settings model.
 * Tests act through the pane or the card and then look at the model, the JSON files in the
 * fixture's folder, the toast and the posted notifications, where schedulesChanged stands for
 * re-arming the schedule runner. The pane is built on first use, so whatever a test stores before
 * that is what the pane opens with. The wall time is fixed and the zone is UTC, which makes the
 * sun times repeatable. Times are written in the default QLocale unless one is passed in, so a
 * test that replaces the default puts it back.
 */
#include "Settings/SchedulesPane.h"

#include "Deck/SavedToast.h"
#include "LumivaneCore/Build.h"
#include "LumivaneCore/LumivaneSettings.h"
#include "LumivaneCore/Notifications.h"
#include "Settings/SettingsPaneTexts.h"
#include "Settings/TypedNumber.h"
#include "SettingsModelFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace Lumivane {
namespace {

// Gives each test a model, a toast, a spy on the notifications and a pane made on demand, with
// helpers that write to the model directly or read the saved files.
class SchedulesPaneTest : public Testing::SettingsModelFixture
{
protected:
    // The pane and the toast still exist while this body runs, so what they have pending can
    // finish on the virtual clock.
    ~SchedulesPaneTest() override
    {
        // The stamp's hide ends, so that nothing waits when the test ends.
        platform.virtualClock().advance(std::chrono::seconds(2));
        for (int round = 0; round < 20; ++round)
            QCoreApplication::processEvents();
    }

    // The date matters to the sun line: on this day the sun doesn't set at 78.2 degrees north and
    // doesn't rise at 78.2 degrees south. It is set before a pane exists, so no pane sees another
    // day.
    SchedulesPaneTest()
    {
        // Midsummer in the north.
        platform.virtualClock().setWallTime(QDateTime(QDate(2026, 6, 21), QTime(12, 0), QTimeZone::utc()));
    }

    // Builds the pane and calls appear() once, on the first call; later calls return the same
    // pane. A test that wants to see how the pane opens has to store its data before calling this
    // or card().
    SchedulesPane& pane()
    {
        if (!m_pane) {
            m_pane = std::make_unique<SchedulesPane>(
                model, toast, notifications, platform.virtualClock(), QTimeZone::utc());
            m_pane->appear();
        }
        return *m_pane;
    }
    SolarLocationCard& card() { return *pane().location(); }

    // Goes through the model and past the card's checks, so a test can set a starting point or
    // change the location under an open pane. Passing nullopt removes it.
    void setLocation(std::optional<SolarTimes> location)
    {
        LumivaneSettings settings = model.settings();
        settings.solarLocation = location;
        model.setSettings(std::move(settings));
        model.saveSettings();
    }

    Preset addPreset(const QString& name)
    {
        Preset preset;
        preset.id = QUuid::createUuid();
        preset.name = name;
        preset.symbol = QStringLiteral("sun.max");
        // setPresets takes the whole list, so the new preset is added to a copy of the present
        // one.
        std::vector<Preset> presets = model.presets();
        presets.push_back(preset);
        model.setPresets(std::move(presets));
        return preset;
    }

    // The preset ID isn't checked here: tests pass a fresh UUID to get a schedule whose preset
    // doesn't exist.
    Schedule addSchedule(const QUuid& presetID, Schedule::Trigger trigger)
    {
        Schedule schedule;
        schedule.id = QUuid::createUuid();
        schedule.presetID = presetID;
        schedule.trigger = trigger;
        model.addSchedule(schedule);
        return schedule;
    }

    // A file that can't be opened or parsed comes back as an empty object, so a test that expects
    // a value fails on its own check instead of crashing.
    QJsonObject settingsFile() const
    {
        QFile file(folder.filePath(QStringLiteral("settings.json")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Returns the document, not an object, because the schedules are stored as an array at the top
    // level.
    QJsonDocument schedulesFile() const
    {
        QFile file(folder.filePath(QStringLiteral("schedules.json")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll());
    }

    // Counts over the whole test so far, not since the last call. Tests that prepare data first
    // therefore keep the count from before the action and compare against it.
    int rearms() const
    {
        int count = 0;
        for (const QList<QVariant>& call : posted)
            count += call.at(0).toString() == Notifications::schedulesChanged;
        return count;
    }

    SavedToast toast { platform.virtualClock() };
    // A member, so it listens before the test body starts and misses none of the posts made there.
    // Each entry holds one emission's arguments, with the notification's name first.
    QSignalSpy posted { &notifications, &Notifications::posted };

private:
    // Declared last and so destroyed first, while the toast, the model and the clock it was given
    // still exist.
    std::unique_ptr<SchedulesPane> m_pane;
};

// The location commit.

struct LocationCase
{
    const char* latitude;
    const char* longitude;
    // The problem shown, or empty when the location is stored.
    QString problem;
    // Compared only when problem is empty, so rows that expect a problem leave both at zero.
    double storedLatitude = 0;
    double storedLongitude = 0;
};

// The checks have an order: both texts must be numbers, then the latitude must be in range, then
// the longitude. So "95" with "east" asks for numbers although 95 is too large, and "95" with
// "200" complains about the latitude only.
TEST_F(SchedulesPaneTest, TheLocationIsReadTheCWayAndCheckedInOrder)
{
    const QString numbers = SolarLocationCard::bothNeedNumbers();
    const QString latitude = SolarLocationCard::latitudeRange();
    const QString longitude = SolarLocationCard::longitudeRange();
    // Spaces, tabs and the em space U+2003 around a number are dropped, but a newline is not.
    // Exponents and hexadecimal are read as in C: "0x1p4" is 1 times 2 to the 4th, so 16.
    // Infinity, NaN and the overflowing "1e999" count as numbers and are turned away by the range
    // check instead. The limits themselves, 90 and 180 with either sign, are allowed.
    const LocationCase cases[] = {
        { "35.79", "-78.78", {}, 35.79, -78.78 },
        { "35,79", "-78.78", numbers },
        { "  35.79  ", "-78.78", {}, 35.79, -78.78 },
        { "\u200335.79\u2003", "-78.78", {}, 35.79, -78.78 },
        { "\t35.79\t", "-78.78", {}, 35.79, -78.78 },
        { "\n35.79", "-78.78", numbers },
        { "35.79\n", "-78.78", numbers },
        { "1e1", "2E1", {}, 10, 20 },
        { "0x1p4", "-0x10", {}, 16, -16 },
        { "35.79", "", numbers },
        { "35.79 N", "-78.78", numbers },
        { "1,000", "0", numbers },
        { "90", "-180", {}, 90, -180 },
        { "-90", "180", {}, -90, 180 },
        { "90.5", "0", latitude },
        { "0", "181", longitude },
        { "95", "east", numbers },
        { "95", "200", latitude },
        { "inf", "0", latitude },
        { "-infinity", "0", latitude },
        { "1e999", "0", latitude },
        { "nan", "0", latitude },
        { "0", "nan", longitude },
        { "0", "NAN", longitude },
        { "0", "inf", longitude },
        { "0", "-1e999", longitude },
    };
    for (const LocationCase& test : cases) {
        SCOPED_TRACE(std::string(test.latitude) + " / " + test.longitude);
        // Differs from every location the table expects to be stored, so a location left alone
        // can't be mistaken for a new one.
        const SolarTimes before(1, 2);
        SolarLocationCard& location = card();
        // The same card serves all rows. Emptying both fields removes the stored location, which
        // is why before is stored after this and not ahead of it.
        location.setLatitude({});
        location.setLongitude({});
        setLocation(before);
        location.setLatitude(QString::fromUtf8(test.latitude));
        location.setLongitude(QString::fromUtf8(test.longitude));
        EXPECT_EQ(location.problem(), test.problem);
        const std::optional<SolarTimes> stored = model.settings().solarLocation;
        // Has to be an ASSERT, because the lines below dereference the optional.
        ASSERT_TRUE(stored);
        if (test.problem.isEmpty()) {
            EXPECT_EQ(*stored, SolarTimes(test.storedLatitude, test.storedLongitude));
        } else {
            EXPECT_EQ(*stored, before) << "a failed check leaves the stored location";
        }
        // JSON has no infinity or NaN, and Qt writes null for them; the isDouble checks below
        // would catch that in the file.
        EXPECT_TRUE(std::isfinite(stored->latitude()) && std::isfinite(stored->longitude()));
        const QJsonObject file = settingsFile().value(QStringLiteral("solarLocation")).toObject();
        EXPECT_TRUE(file.value(QStringLiteral("latitude")).isDouble());
        EXPECT_TRUE(file.value(QStringLiteral("longitude")).isDouble());
    }
}

TEST_F(SchedulesPaneTest, ANumberIsReadInTheCLocaleWhateverTheUsersLocale)
{
    const QLocale before;
    // Both locales are switched because they are separate: Qt's default and the C library's
    // LC_NUMERIC, which functions such as strtod obey. Where the German C locale isn't installed,
    // setlocale changes nothing and only Qt's default differs.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(TypedNumber::decimal(QStringLiteral("35.79")), 35.79);
    EXPECT_EQ(TypedNumber::decimal(QStringLiteral("35,79")), std::nullopt);
    // Both settings belong to the whole process and would reach later tests. The checks above are
    // EXPECTs, so this runs even when one fails.
    setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(before);
}

TEST_F(SchedulesPaneTest, ClearingBothFieldsRemovesTheLocationWithoutTheStamp)
{
    setLocation(SolarTimes(35.79, -78.78));
    SolarLocationCard& location = card();
    // A field with only spaces counts as empty. One empty field beside a filled one is a problem,
    // while two empty ones mean that the location should go.
    location.setLatitude(QStringLiteral("  "));
    EXPECT_EQ(location.problem(), SolarLocationCard::bothNeedNumbers());
    location.setLongitude({});
    EXPECT_EQ(location.problem(), QString());
    EXPECT_EQ(model.settings().solarLocation, std::nullopt);
    // The key is left out of the file altogether, not kept with an empty value.
    EXPECT_FALSE(settingsFile().contains(QStringLiteral("solarLocation")));
    EXPECT_FALSE(toast.isVisible());
    EXPECT_EQ(location.todayLine(), QString());
}

TEST_F(SchedulesPaneTest, OpeningThePaneFillsTheFieldsWithoutSavingAgain)
{
    setLocation(SolarTimes(36, -78.78));
    // Taken after the location is stored and before card() builds the pane, so only posts caused
    // by opening the pane would raise the count.
    const int before = rearms();
    // A whole number is shown with one decimal, so 36 becomes "36.0".
    EXPECT_EQ(card().latitude(), QStringLiteral("36.0"));
    EXPECT_EQ(card().longitude(), QStringLiteral("-78.78"));
    EXPECT_FALSE(toast.isVisible());
    EXPECT_EQ(rearms(), before);
}

TEST_F(SchedulesPaneTest, ChangingOrClearingTheLocationReArmsTheScheduleRunner)
{
    SolarLocationCard& location = card();
    location.setLatitude(QStringLiteral("35.79"));
    EXPECT_EQ(rearms(), 0) << "nothing stored yet";
    location.setLongitude(QStringLiteral("-78.78"));
    EXPECT_EQ(rearms(), 1);
    EXPECT_TRUE(toast.isVisible());
    location.setLongitude(QStringLiteral("-78.7"));
    EXPECT_EQ(rearms(), 2);
    // Emptying the first field leaves a half-filled pair and posts nothing; the removal comes with
    // the second. That is why two calls raise the count by just one, from 2 to 3.
    location.setLatitude({});
    location.setLongitude({});
    EXPECT_EQ(model.settings().solarLocation, std::nullopt);
    EXPECT_EQ(rearms(), 3);
}

TEST_F(SchedulesPaneTest, TodaysLineTellsSunriseAndSunsetOrThatThereAreNone)
{
    // Greenwich, whose days the pane's zone (UTC) follows.
    setLocation(SolarTimes(51.48, 0));
    const QString line = card().todayLine();
    const QDateTime now = platform.virtualClock().wallTime();
    // Writes a time as the card should, in UTC and the locale's hour and minute format, and gives
    // an empty text where there is no such event.
    const auto shown = [](const std::optional<QDateTime>& time) {
        return time ? QLocale().toString(time->toUTC().time(), Build::hourMinuteFormat(QLocale()))
                    : QString();
    };
    const SolarTimes greenwich(51.48, 0);
    EXPECT_EQ(line,
        shown(greenwich.sunrise(now, QTimeZone::utc())) + QStringLiteral("  \u2192  ")
            + shown(greenwich.sunset(now, QTimeZone::utc())));
    // The expected line above comes from SolarTimes too, so it would agree with a wrong sunrise.
    // This pins the hour itself: after three in the morning, UTC.
    EXPECT_EQ(greenwich.sunrise(now, QTimeZone::utc())->toUTC().time().hour(), 3);
    EXPECT_FALSE(line.contains(QStringLiteral(":00 "))) << "no seconds: " << line.toStdString();

    // One latitude has sun all day and the other none, and both must give the same text. The pane
    // is already open, so the card also has to follow a location changed in the model.
    for (const double latitude : { 78.2, -78.2 }) {
        setLocation(SolarTimes(latitude, 15.6));
        EXPECT_EQ(card().todayLine(), QStringLiteral("no sunrise and sunset there today"));
    }
}

// The list.

TEST_F(SchedulesPaneTest, RowsNameTheirPresetAndTrigger)
{
    // The note has three stages: no presets, presets but no schedules, and empty once a schedule
    // is listed.
    EXPECT_EQ(pane().listNote(), QStringLiteral("Make a preset first. A schedule applies one."));
    const Preset evening = addPreset(QStringLiteral("Evening"));
    EXPECT_EQ(pane().listNote(), QStringLiteral("None yet. Add one below."));
    addSchedule(evening.id, Schedule::Trigger::time(20 * 60));
    // No preset has this ID, yet the row must stay in the list and say so, instead of being left
    // out.
    addSchedule(QUuid::createUuid(), Schedule::Trigger::sunset(-30));
    EXPECT_EQ(pane().listNote(), QString());
    const QVariantList rows = pane().rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap()[QStringLiteral("name")], QStringLiteral("Evening"));
    // A clock time is minutes after midnight, so 20 * 60 is eight in the evening, written as the
    // locale does.
    EXPECT_EQ(rows[0].toMap()[QStringLiteral("trigger")],
        SchedulesPane::triggerLabel(Schedule::Trigger::time(20 * 60), QLocale()));
    EXPECT_EQ(rows[0].toMap()[QStringLiteral("ruleBefore")], false);
    EXPECT_EQ(rows[1].toMap()[QStringLiteral("name")], QStringLiteral("Deleted preset"));
    EXPECT_EQ(rows[1].toMap()[QStringLiteral("trigger")], Schedule::Trigger::sunset(-30).label());
    EXPECT_EQ(rows[1].toMap()[QStringLiteral("ruleBefore")], true);
}

// A sunrise or sunset schedule cannot run without the location; the row says so and where to type it,
// and says it no longer once the location is there.
TEST_F(SchedulesPaneTest, ASunScheduleWithoutTheLocationIsMarkedAsUnableToRun)
{
    const QString problem = QStringLiteral(
        "Can't run until a latitude and longitude are typed under Sunrise And Sunset, below.");
    // The location counts only for sunrise and sunset. A clock time never needs it, not even
    // time(0), which is midnight and not a missing time.
    const struct
    {
        Schedule::Trigger trigger;
        bool hasLocation;
        QString problem;
    } cases[] = {
        { Schedule::Trigger::sunset(0), false, problem },
        { Schedule::Trigger::sunrise(-30), false, problem },
        { Schedule::Trigger::sunset(45), true, {} },
        { Schedule::Trigger::sunrise(0), true, {} },
        { Schedule::Trigger::time(0), false, {} },
        { Schedule::Trigger::time(20 * 60), true, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SchedulesPane::runProblem(c.trigger, c.hasLocation), c.problem)
            << c.trigger.label().toStdString() << " " << c.hasLocation;

    const Preset evening = addPreset(QStringLiteral("Evening"));
    addSchedule(evening.id, Schedule::Trigger::time(20 * 60));
    addSchedule(evening.id, Schedule::Trigger::sunset(0));
    // Asks the pane for its rows on every call, so each use shows the state after the latest
    // change.
    const auto problems = [&] {
        QStringList said;
        for (const QVariant& row : pane().rows())
            said.append(row.toMap().value(QStringLiteral("problem")).toString());
        return said;
    };
    EXPECT_EQ(problems(), (QStringList { QString(), problem }));
    // Made after the first problems() call has built the pane, so signals from opening it aren't
    // counted.
    QSignalSpy changed(&pane(), &SchedulesPane::changed);
    setLocation(SolarTimes(51.48, 0));
    EXPECT_GE(changed.count(), 1) << "the rows are drawn again when the location comes";
    EXPECT_EQ(problems(), (QStringList { QString(), QString() }));
    // The mark must return when the location is taken away, so it can't be worked out just once.
    setLocation(std::nullopt);
    EXPECT_EQ(problems(), (QStringList { QString(), problem }));
}

// The guide writes its clock time as the rows do.
TEST(SchedulesPaneGuide, TheGuidesTimeFollowsTheLocalesClock)
{
    // Each time is a regular expression. The dot before PM stands for whichever space character
    // the locale data uses there, plain or non-breaking.
    const struct
    {
        QLocale locale;
        const char* time;
    } cases[] = {
        { QLocale(QLocale::English, QLocale::UnitedStates), R"(after 8:00.PM and)" },
        { QLocale(QLocale::English, QLocale::UnitedKingdom), R"(after 20:00 and)" },
        { QLocale(QLocale::German, QLocale::Germany), R"(after 20:00 and)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const QString lines = SettingsPaneTexts::instructions(SettingsPane::schedules, c.locale).join(u'\n');
        EXPECT_TRUE(lines.contains(QRegularExpression(QString::fromUtf8(c.time)))) << lines.toStdString();
        // Ties the guide to the rows: it must contain exactly the label a row would show for the
        // same trigger.
        EXPECT_TRUE(lines.contains(QStringLiteral("after ")
            + SchedulesPane::triggerLabel(Schedule::Trigger::time(20 * 60), c.locale)
            + QStringLiteral(" and")));
    }
}

// One clock for the whole pane, the locale's: the rows, the time menus and the sun line.
TEST_F(SchedulesPaneTest, TheRowsTheTimeMenusAndTheSunLineTellTimeAlike)
{
    const QLocale before;
    const Preset evening = addPreset(QStringLiteral("Evening"));
    // 1205 minutes, so 20:05 or 8:05 PM; the five also shows that minutes keep their leading zero.
    addSchedule(evening.id, Schedule::Trigger::time(20 * 60 + 5));
    setLocation(SolarTimes(51.48, 0));
    const struct
    {
        QLocale locale;
        bool twelveHour;
        const char* hour;
        // The sun line's two times, each as the rows write theirs.
        const char* sunLine;
    } cases[] = {
        { QLocale(QLocale::English, QLocale::UnitedStates), true, "8",
            R"(^\d{1,2}:\d\d.[AP]M  →  \d{1,2}:\d\d.[AP]M$)" },
        { QLocale(QLocale::German, QLocale::Germany), false, "20", R"(^\d\d:\d\d  →  \d\d:\d\d$)" },
        { QLocale::c(), false, "20", R"(^\d\d:\d\d  →  \d\d:\d\d$)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // The default has to change before the pane is built. A new pane is made for each locale
        // because pane() would keep returning the first.
        QLocale::setDefault(c.locale);
        SchedulesPane shown(model, toast, notifications, platform.virtualClock(), QTimeZone::utc());
        shown.appear();
        const QString row = shown.rows().value(0).toMap().value(QStringLiteral("trigger")).toString();
        EXPECT_EQ(row, c.locale.toString(QTime(20, 5), Build::hourMinuteFormat(c.locale)));
        EXPECT_EQ(row.contains(QStringLiteral("PM")), c.twelveHour) << row.toStdString();
        const QString sun = shown.location()->todayLine();
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.sunLine)).match(sun).hasMatch())
            << sun.toStdString();
        VanesTimeField* time = shown.form()->timeField();
        EXPECT_EQ(time->property("twelveHour").toBool(), c.twelveHour);
        // No time is chosen in this test, so this is the hour the form starts with: 20, or 8 on a
        // twelve-hour clock.
        EXPECT_EQ(time->hourMenu()->currentLabel(), QString::fromUtf8(c.hour));
        EXPECT_EQ(time->hourMenu()->list()->count(), c.twelveHour ? 12 : 24);
    }
    // The loop holds no ASSERT, so this line is reached even when a check fails and later tests
    // get the default back.
    QLocale::setDefault(before);
}

TEST_F(SchedulesPaneTest, SwitchingAndDeletingWriteAndReArm)
{
    const Preset evening = addPreset(QStringLiteral("Evening"));
    const Schedule first = addSchedule(evening.id, Schedule::Trigger::time(60));
    const Schedule second = addSchedule(QUuid::createUuid(), Schedule::Trigger::sunrise(0));
    // Taken after the schedules are added, so only switching and deleting count from here on.
    const int before = rearms();
    const QString firstID = first.id.toString(QUuid::WithoutBraces);

    pane().setEnabled(firstID, false);
    EXPECT_FALSE(model.schedules().front().enabled);
    EXPECT_EQ(schedulesFile().array().at(0).toObject().value(QStringLiteral("enabled")), false);
    EXPECT_EQ(rearms(), before + 1);
    EXPECT_TRUE(toast.isVisible());

    // An unknown ID must be ignored quietly, as when a schedule is deleted while its row is still
    // on screen.
    pane().setEnabled(QUuid::createUuid().toString(), true);
    EXPECT_EQ(rearms(), before + 1) << "a schedule gone meanwhile changes nothing";

    pane().remove(firstID);
    // An ASSERT, since calling front() on an empty list would be undefined behavior.
    ASSERT_EQ(model.schedules().size(), 1U);
    // Compares the whole schedule, so the one left over must be untouched, even though its preset
    // doesn't exist.
    EXPECT_EQ(model.schedules().front(), second);
    EXPECT_EQ(schedulesFile().array().size(), 1);
    EXPECT_EQ(rearms(), before + 2);
}

} // namespace
} // namespace Lumivane
