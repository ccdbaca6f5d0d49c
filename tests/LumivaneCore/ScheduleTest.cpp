/*
 * Checks when a schedule next fires, how its trigger reads as a label, and how it is stored as
 * JSON. The firing tests hand nextFire a fixed moment, a time zone and, for sun triggers, a place,
 * so no result depends on the current time. The JSON tests go from toJson and fromJson on one
 * schedule up to a list saved and loaded through a JSONStore in a temporary folder. Small builders
 * at the top supply the dates, schedules and parsed objects.
 */
#include "LumivaneCore/Schedule.h"

#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/JSONStore.h"
#include "Platform/Simulated/VirtualClock.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

// Two hours ahead of UTC in the June cases, one hour ahead after the October change. A zone name
// unknown to the system would give an invalid zone, so NextFireTable asserts validity first.
const QTimeZone berlin("Europe/Berlin");

QDateTime local(int year, int month, int day, int hour, int minute, const QTimeZone& zone = berlin)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), zone);
}

// Names one instant even around a clock change, where a Berlin clock time may be missing or occur
// twice.
QDateTime utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

// Both ids are random, so two calls give unequal schedules; a test that compares has to keep the
// object it made. An empty weekday set puts no limit on the day.
Schedule schedule(Schedule::Trigger trigger, std::set<int> weekdays = {}, bool enabled = true)
{
    return Schedule { QUuid::createUuid(), enabled, QUuid::createUuid(), trigger, std::move(weekdays) };
}

QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// Weekdays count from Sunday as 1 to Saturday as 7, unlike QDate::dayOfWeek, where Monday is 1 and
// Sunday 7.
constexpr int sunday = 1;
constexpr int monday = 2;
constexpr int saturday = 7;

} // namespace

// The moment asked about is excluded: at 09:00 sharp, a 09:00 schedule fires tomorrow. A local
// time skipped in spring moves to the end of the gap, so 02:30 on 31 March becomes 03:00, which is
// 01:00 UTC. A local time that occurs twice in autumn counts once: 02:30 on 27 October fires at
// 00:30 UTC, and asking at 00:45 UTC gives the 28th, not the second 02:30 at 01:30 UTC.
TEST(Schedule, NextFireTable)
{
    ASSERT_TRUE(berlin.isValid());
    const SolarTimes berlinPlace(52.52, 13.405);
    // So far north that the sun neither rises nor sets for weeks around each solstice. A search
    // without a limit would return a date far ahead here instead of nothing.
    const SolarTimes longyearbyen(78.22, 15.65);
    using T = Schedule::Trigger;
    // 2024-06-17 is a Monday; 2024-03-31 and 2024-10-27 are the days Berlin's clocks change.
    const struct
    {
        const char* name;
        Schedule schedule;
        QDateTime after;
        std::optional<SolarTimes> solar;
        // Nothing means no firing: a disabled schedule, no real weekday, a minute outside the day,
        // a sun trigger without a place, or no sun event in the days searched.
        std::optional<QDateTime> expected;
    } cases[] = {
        { "at 09:00 exactly: tomorrow", schedule(T::time(540)), local(2024, 6, 17, 9, 0), {},
            local(2024, 6, 18, 9, 0) },
        { "at 08:59: today", schedule(T::time(540)), local(2024, 6, 17, 8, 59), {},
            local(2024, 6, 17, 9, 0) },
        { "Mondays, after Monday's time: next Monday", schedule(T::time(540), { monday }),
            local(2024, 6, 17, 10, 0), {}, local(2024, 6, 24, 9, 0) },
        { "Mondays, before Monday's time: today", schedule(T::time(540), { monday }),
            local(2024, 6, 17, 7, 0), {}, local(2024, 6, 17, 9, 0) },
        { "weekends, asked on Wednesday", schedule(T::time(600), { saturday, sunday }),
            local(2024, 6, 19, 12, 0), {}, local(2024, 6, 22, 10, 0) },
        { "only weekdays that do not exist", schedule(T::time(600), { 0, 8 }), local(2024, 6, 19, 12, 0), {},
            std::nullopt },
        { "disabled", schedule(T::time(540), {}, false), local(2024, 6, 17, 8, 0), {}, std::nullopt },
        { "minutes beyond the day", schedule(T::time(1440)), local(2024, 6, 17, 8, 0), {}, std::nullopt },
        { "in the spring-forward gap: the first time after it", schedule(T::time(150)),
            local(2024, 3, 30, 12, 0), {}, utc(2024, 3, 31, 1, 0) },
        { "after the gap on the same day", schedule(T::time(210)), local(2024, 3, 30, 12, 0), {},
            utc(2024, 3, 31, 1, 30) },
        { "in the repeated hour: its first occurrence", schedule(T::time(150)), local(2024, 10, 26, 12, 0),
            {}, utc(2024, 10, 27, 0, 30) },
        { "between the two occurrences: the next day", schedule(T::time(150)), utc(2024, 10, 27, 0, 45), {},
            utc(2024, 10, 28, 1, 30) },
        { "sunrise without a location", schedule(T::sunrise(0)), local(2024, 6, 20, 12, 0), {},
            std::nullopt },
        { "sunrise less 30 minutes", schedule(T::sunrise(-30)), local(2024, 6, 21, 0, 0), berlinPlace,
            utc(2024, 6, 21, 2, 13) },
        { "sunset, today's has passed", schedule(T::sunset(0)), utc(2024, 6, 21, 19, 33), berlinPlace,
            berlinPlace.sunset(QDate(2024, 6, 22), berlin) },
        { "sunset plus 20 minutes", schedule(T::sunset(20)), utc(2024, 6, 21, 19, 33), berlinPlace,
            utc(2024, 6, 21, 19, 53) },
        { "midnight sun: no sunrise all week", schedule(T::sunrise(0)), utc(2024, 6, 18, 12, 0), longyearbyen,
            std::nullopt },
        { "polar night: no sunset all week", schedule(T::sunset(0)), utc(2024, 12, 18, 12, 0), longyearbyen,
            std::nullopt },
    };
    for (const auto& c : cases) {
        const std::optional<QDateTime> fire = c.schedule.nextFire(c.after, berlin, c.solar);
        // QDateTime equality compares instants whatever zone either side carries, so a firing in
        // Berlin time can match an expected value in UTC.
        EXPECT_EQ(fire, c.expected) << c.name << ": got "
                                    << (fire ? fire->toUTC().toString(Qt::ISODate).toStdString() : "nothing");
    }
}

// The weekday belongs to the day of the sun event, not of the shifted firing. Asked at 01:00 on
// Saturday 22 June, the search has to look a day back: Friday's 21:33 sunset plus 300 minutes is
// still ahead, at 02:33. Starting with Saturday's sunset would miss it and answer a day late.
TEST(Schedule, ASolarFiringCarriedPastMidnightIsFoundAfterMidnight)
{
    // 21 June's sunset in Berlin is at 21:33; five hours later it is 02:33 on 22 June.
    const SolarTimes berlinPlace(52.52, 13.405);
    const std::optional<QDateTime> saturdaySunset = berlinPlace.sunset(QDate(2024, 6, 22), berlin);
    // Asserted because the table dereferences it.
    ASSERT_TRUE(saturdaySunset);
    using T = Schedule::Trigger;
    const struct
    {
        const char* name;
        Schedule schedule;
        QDateTime after;
        std::optional<QDateTime> expected;
    } cases[] = {
        { "between midnight and the firing", schedule(T::sunset(300)), local(2024, 6, 22, 1, 0),
            local(2024, 6, 22, 2, 33) },
        { "just after the firing", schedule(T::sunset(300)), local(2024, 6, 22, 2, 33),
            saturdaySunset->addSecs(300 * 60) },
        { "on the event's weekday only: Friday's sunset, Saturday night", schedule(T::sunset(300), { 6 }),
            local(2024, 6, 22, 1, 0), local(2024, 6, 22, 2, 33) },
        { "on the firing's weekday only: the event day counts", schedule(T::sunset(300), { saturday }),
            local(2024, 6, 22, 1, 0), saturdaySunset->addSecs(300 * 60) },
        { "sunrise carried a day on", schedule(T::sunrise(24 * 60)), local(2024, 6, 22, 1, 0),
            berlinPlace.sunrise(QDate(2024, 6, 21), berlin)->addSecs(24 * 3600) },
    };
    for (const auto& c : cases) {
        const std::optional<QDateTime> fire = c.schedule.nextFire(c.after, berlin, berlinPlace);
        EXPECT_EQ(fire, c.expected) << c.name << ": got "
                                    << (fire ? fire->toUTC().toString(Qt::ISODate).toStdString() : "nothing");
    }
}

TEST(Schedule, SkipsDaysWithoutTheEventUntilTheSunComesBack)
{
    // Polar night in Tromsø ends in mid-January: the first sunrise found is the first day that has one.
    const SolarTimes tromso(69.6492, 18.9553);
    const QTimeZone oslo("Europe/Oslo");
    const QDate start(2024, 1, 10);
    // Asked from local midnight, so a sunrise on 10 January itself would count. That day has none,
    // and the search has to carry on past it instead of giving up.
    const std::optional<QDateTime> fire
        = schedule(Schedule::Trigger::sunrise(0)).nextFire(start.startOfDay(oslo), oslo, tromso);
    ASSERT_TRUE(fire);
    const QDate day = fire->toTimeZone(oslo).date();
    EXPECT_GT(day, start);
    // A sunrise on any of these days would mean that nextFire stepped over a firing; with the
    // equality below, this shows that the result is the earliest.
    for (QDate before = start; before < day; before = before.addDays(1))
        EXPECT_EQ(tromso.sunrise(before, oslo), std::nullopt);
    EXPECT_EQ(tromso.sunrise(day, oslo), fire);
}

TEST(Schedule, DaysFollowTheZoneGiven)
{
    const QTimeZone newYork("America/New_York");
    const QDateTime after = utc(2024, 6, 17, 12, 0);
    // 12:00 UTC is 08:00 in New York, so 09:00 there is still ahead, at 13:00 UTC. In UTC itself
    // 09:00 has passed, so the answer is the 18th.
    EXPECT_EQ(schedule(Schedule::Trigger::time(540)).nextFire(after, newYork, {}), utc(2024, 6, 17, 13, 0));
    EXPECT_EQ(
        schedule(Schedule::Trigger::time(540)).nextFire(after, QTimeZone::utc(), {}), utc(2024, 6, 18, 9, 0));
}

TEST(Schedule, TriggerLabels)
{
    using T = Schedule::Trigger;
    // Without a locale the label uses a 12-hour clock. Minutes 0 and 720 are the edge cases: the
    // hour modulo 12 is 0 for both and has to read 12. The sign of an offset picks before or after
    // and is not printed, and an offset of 1 takes the singular.
    const struct
    {
        T trigger;
        const char* label;
    } cases[] = {
        { T::time(0), "12:00 AM" },
        { T::time(435), "7:15 AM" },
        { T::time(719), "11:59 AM" },
        { T::time(720), "12:00 PM" },
        { T::time(780), "1:00 PM" },
        { T::time(1439), "11:59 PM" },
        { T::sunrise(0), "At sunrise" },
        { T::sunset(0), "At sunset" },
        { T::sunset(20), "20 minutes after sunset" },
        { T::sunset(1), "1 minute after sunset" },
        { T::sunrise(-1), "1 minute before sunrise" },
        { T::sunrise(-90), "90 minutes before sunrise" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.trigger.label(), QString::fromUtf8(c.label));
}

// What the user reads: clock times on the locale's clock, noon and midnight included; sun offsets in
// the same words on every clock.
TEST(Schedule, TriggerLabelsForTheUserFollowTheLocalesClock)
{
    using T = Schedule::Trigger;
    const QLocale twelveHour(QLocale::English, QLocale::UnitedStates);
    const QLocale twentyFourHour(QLocale::German, QLocale::Germany);
    const struct
    {
        // Held by reference, so the two locales above have to outlive the table.
        const QLocale& locale;
        T trigger;
        // A pattern: the space before AM or PM differs between locale data.
        const char* label;
    } cases[] = {
        { twelveHour, T::time(0), "^12:00.AM$" },
        { twelveHour, T::time(435), "^7:15.AM$" },
        { twelveHour, T::time(720), "^12:00.PM$" },
        { twelveHour, T::time(1439), "^11:59.PM$" },
        { twentyFourHour, T::time(0), "^00:00$" },
        { twentyFourHour, T::time(435), "^07:15$" },
        { twentyFourHour, T::time(720), "^12:00$" },
        { twentyFourHour, T::time(1200), "^20:00$" },
        { twentyFourHour, T::time(1439), "^23:59$" },
        { twelveHour, T::sunset(0), "^At sunset$" },
        { twentyFourHour, T::sunset(0), "^At sunset$" },
        { twentyFourHour, T::sunrise(-90), "^90 minutes before sunrise$" },
    };
    for (const auto& c : cases) {
        const QString label = c.trigger.label(c.locale);
        EXPECT_TRUE(label.contains(QRegularExpression(QString::fromUtf8(c.label))))
            << c.locale.name().toStdString() << ": " << label.toStdString();
    }
}

TEST(Schedule, JSONRoundTrip)
{
    using T = Schedule::Trigger;
    // One trigger of each kind; the negative offset would show a lost sign.
    for (const T trigger : { T::time(435), T::sunrise(-15), T::sunset(0) }) {
        const Schedule original = schedule(trigger, { 1, 4, 7 });
        const Decoded<Schedule> decoded = Schedule::fromJson(original.toJson());
        ASSERT_TRUE(decoded) << decoded.error().description().toStdString();
        EXPECT_EQ(*decoded, original);
    }

    const QJsonObject json = schedule(T::sunset(20)).toJson();
    EXPECT_EQ(QJsonDocument(json.value("trigger").toObject()).toJson(QJsonDocument::Compact),
        R"({"sunset":{"offsetMinutes":20}})");
    const QString id = json.value("id").toString();
    // QUuid prints lower case by default, so toJson has to raise the letters itself.
    EXPECT_EQ(id, id.toUpper());
}

TEST(Schedule, DecodingReadsEitherCaseAndDuplicateWeekdays)
{
    // A lower-case id decodes to the same QUuid as its upper-case form, and the set folds [3, 1,
    // 3] into {1, 3}.
    const Decoded<Schedule> decoded = Schedule::fromJson(parse(R"({
        "id": "7d44a1b0-5e0c-4c4e-9a51-0d6e4d5f8a10", "enabled": false,
        "presetID": "0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9",
        "trigger": {"time": {"minutes": 435}}, "weekdays": [3, 1, 3]})"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->id, QUuid::fromString(QStringLiteral("7D44A1B0-5E0C-4C4E-9A51-0D6E4D5F8A10")));
    EXPECT_FALSE(decoded->enabled);
    EXPECT_EQ(decoded->trigger, Schedule::Trigger::time(435));
    EXPECT_EQ(decoded->weekdays, (std::set<int> { 1, 3 }));
}

TEST(Schedule, DecodingFailures)
{
    // The members that are right in every row. The row adds the rest, so the failure comes from
    // what it adds or leaves out.
    const char* const valid = R"("id": "7D44A1B0-5E0C-4C4E-9A51-0D6E4D5F8A10", "enabled": true,
        "presetID": "0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9")";
    const struct
    {
        QString rest;
        // The reason alone, without the key. One wrong element is reported with its whole array,
        // and a missing value, a null and a wrong type read differently.
        const char* reason;
    } cases[] = {
        { R"("trigger": {}, "weekdays": [])", "Invalid number of keys found, expected one." },
        { R"("trigger": {"time": {"minutes": 1}, "sunset": {"offsetMinutes": 2}}, "weekdays": [])",
            "Invalid number of keys found, expected one." },
        { R"("trigger": {"noon": {"minutes": 1}}, "weekdays": [])", "unknown trigger" },
        { R"("trigger": {"time": {"offsetMinutes": 1}}, "weekdays": [])", "missing" },
        { R"("trigger": {"sunrise": {"offsetMinutes": 1.5}}, "weekdays": [])", "unexpected value 1.5" },
        { R"("trigger": {"time": 5}, "weekdays": [])", "expected an object" },
        { R"("trigger": {"time": {"minutes": 1}})", "missing" },
        { R"("trigger": {"time": {"minutes": 1}}, "weekdays": [1, "2"])", "unexpected value [1,\"2\"]" },
        { R"("trigger": {"time": {"minutes": 1}}, "weekdays": null)", "null where a value is required" },
    };
    for (const auto& c : cases) {
        const QString json = QStringLiteral("{%1, %2}").arg(QString::fromUtf8(valid), c.rest);
        const Decoded<Schedule> decoded = Schedule::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
        ASSERT_FALSE(decoded) << c.rest.toStdString();
        EXPECT_EQ(decoded.error().reason, QString::fromUtf8(c.reason)) << c.rest.toStdString();
    }

    // QUuid itself would read the form in braces, so the decoder has to be stricter than QUuid
    // about how an id is written.
    const char* const badIDs[]
        = { R"({"id": "not-a-uuid"})", R"({"id": "{7D44A1B0-5E0C-4C4E-9A51-0D6E4D5F8A10}"})",
              R"({"id": "7D44A1B05E0C4C4E9A510D6E4D5F8A10"})" };
    for (const char* json : badIDs) {
        const Decoded<Schedule> decoded = Schedule::fromJson(parse(json));
        ASSERT_FALSE(decoded);
        // The other members are missing too, so this key also shows that id is checked before
        // them.
        EXPECT_EQ(decoded.error().key, QStringLiteral("id")) << json;
    }
}

TEST(Schedule, FileRoundTripThroughTheStore)
{
    QTemporaryDir folder;
    qputenv("LUMIVANE_SUPPORT_DIR", folder.path().toUtf8());
    VirtualClock clock;
    FlightRecorder recorder(clock, folder.path());
    // The lambda gives the list to use when there is nothing usable to read. It is empty, so a
    // failed load could not equal the two schedules saved below.
    const JSONStore<std::vector<Schedule>> store(
        folder.filePath("schedules.json"), [] { return std::vector<Schedule> {}; }, recorder, clock);

    const std::vector<Schedule> schedules { schedule(Schedule::Trigger::time(435), { 2, 3, 4, 5, 6 }),
        schedule(Schedule::Trigger::sunset(-20), {}, false) };
    store.save(schedules);
    EXPECT_EQ(store.load(), schedules);

    QFile file(folder.filePath("schedules.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray written = QJsonDocument::fromJson(file.readAll()).array();
    ASSERT_EQ(written.size(), 2);
    // QJsonObject returns its keys sorted, so this list stays alphabetical. The names are the
    // stored format: a renamed member shows up here even though the round trip above would still
    // pass.
    EXPECT_EQ(written.at(0).toObject().keys(),
        (QStringList { "enabled", "id", "presetID", "trigger", "weekdays" }));
    qunsetenv("LUMIVANE_SUPPORT_DIR");
}
