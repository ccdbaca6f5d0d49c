/*
 * Checks how activity entries are sorted into calendar days and how those days are titled. Entries
 * go in unordered, and the outcome is compared as short text lines holding the title and the entry
 * ids, so one comparison covers grouping, order and wording. The current time, time zone and
 * locale are passed in, which keeps the results independent of the machine that runs the tests.
 */
#include "Settings/ActivityDay.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

const QTimeZone berlin("Europe/Berlin");
// The territory matters: it puts the month before the day, as in "Jan 5", where the United Kingdom
// has "5 Jan".
const QLocale english(QLocale::English, QLocale::UnitedStates);

ActivityEntry at(QDate date, QTime time, const QString& id)
{
    const QDateTime started(date, time, berlin);
    return { id, ActivityKind::brightness, QStringLiteral("Studio"), 0.1, 0.2, std::nullopt, started, started,
        1 };
}

// Each day as "title: id id …".
QStringList outline(const QList<ActivityDay>& days)
{
    QStringList lines;
    for (const ActivityDay& day : days) {
        QStringList ids;
        for (const ActivityEntry& entry : day.entries)
            ids << entry.id;
        lines << day.title + QStringLiteral(": ") + ids.join(u' ');
    }
    return lines;
}

TEST(ActivityDayTest, DaysNewestFirstWithTodayAndYesterday)
{
    // A morning: last evening's lines are yesterday's, even within the last 24 hours.
    const QDateTime now(QDate(2026, 1, 7), QTime(9, 0), berlin);
    // Deliberately out of order, so the grouping has to sort both the days and the entries within
    // each. At 09:00 on the 7th, b is 26 hours old and y1 just over 9, yet both belong to
    // yesterday; a2 at exactly midnight already counts as today.
    const QList<ActivityEntry> entries {
        at(QDate(2026, 1, 6), QTime(7, 0), QStringLiteral("b")),
        at(QDate(2026, 1, 7), QTime(0, 0), QStringLiteral("a2")),
        at(QDate(2026, 1, 5), QTime(12, 0), QStringLiteral("c")),
        at(QDate(2026, 1, 7), QTime(8, 59), QStringLiteral("a1")),
        at(QDate(2026, 1, 6), QTime(23, 59, 59), QStringLiteral("y1")),
        at(QDate(2025, 12, 29), QTime(12, 0), QStringLiteral("d")),
    };
    EXPECT_EQ(outline(ActivityDay::group(entries, now, berlin, english)),
        (QStringList { QStringLiteral("Today: a1 a2"), QStringLiteral("Yesterday: y1 b"),
            QStringLiteral("Monday, Jan 5: c"), QStringLiteral("Monday, Dec 29: d") }));
    EXPECT_TRUE(ActivityDay::group({}, now, berlin, english).isEmpty());
}

TEST(ActivityDayTest, DaysFollowTheLocalCalendarAcrossClockChanges)
{
    // Both days of a clock change are 23 and 25 hours long; their first and last half hours are one day.
    const QDateTime now(QDate(2026, 11, 1), QTime(12, 0), berlin);
    // From 00:30 to 23:30 is 22 elapsed hours in spring and 24 in autumn, so dividing elapsed time
    // by 24 hours would misplace entries. The early autumn entry is a full 24 hours older than the
    // late one and still shares its day, while spring-next follows spring-late by only 40 minutes
    // and starts a new one.
    const QList<ActivityEntry> entries {
        at(QDate(2026, 3, 29), QTime(0, 30), QStringLiteral("spring-early")),
        at(QDate(2026, 3, 29), QTime(23, 30), QStringLiteral("spring-late")),
        at(QDate(2026, 3, 30), QTime(0, 10), QStringLiteral("spring-next")),
        at(QDate(2026, 10, 25), QTime(0, 30), QStringLiteral("autumn-early")),
        at(QDate(2026, 10, 25), QTime(23, 30), QStringLiteral("autumn-late")),
        at(QDate(2026, 10, 24), QTime(23, 50), QStringLiteral("autumn-before")),
    };
    EXPECT_EQ(outline(ActivityDay::group(entries, now, berlin, english)),
        (QStringList { QStringLiteral("Sunday, Oct 25: autumn-late autumn-early"),
            QStringLiteral("Saturday, Oct 24: autumn-before"), QStringLiteral("Monday, Mar 30: spring-next"),
            QStringLiteral("Sunday, Mar 29: spring-late spring-early") }));

    // An entry written in universal time falls on the local day.
    ActivityEntry utc = at(QDate(2026, 3, 29), QTime(0, 30), QStringLiteral("utc"));
    // Berlin is still one hour ahead of universal time that night, so 23:30 on the 28th is 00:30
    // on the 29th there.
    utc.started = QDateTime(QDate(2026, 3, 28), QTime(23, 30), QTimeZone::utc());
    const QList<ActivityDay> days = ActivityDay::group({ utc }, now, berlin, english);
    ASSERT_EQ(days.size(), 1);
    EXPECT_EQ(days.first().date, QDate(2026, 3, 29));
}

TEST(ActivityDayTest, DateTitlesInTheLocalesOrder)
{
    const QDate monday(2026, 1, 5);
    const std::pair<QLocale, QString> cases[] = {
        { english, QStringLiteral("Monday, Jan 5") },
        { QLocale(QLocale::English, QLocale::UnitedKingdom), QStringLiteral("Monday, 5 Jan") },
        { QLocale(QLocale::German, QLocale::Germany), QStringLiteral("Montag, 5. Jan.") },
        { QLocale(QLocale::French, QLocale::France), QStringLiteral("lundi 5 janv.") },
        { QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("1月5日月曜日") },
    };
    for (const auto& [locale, title] : cases)
        EXPECT_EQ(ActivityDay::dateTitle(monday, locale), title) << locale.name().toStdString();
    EXPECT_EQ(ActivityDay::titleOf(monday, monday, english), QStringLiteral("Today"));
    // The second argument is the day taken as today. One day later gives "Yesterday", and from two
    // days on the title is the date.
    EXPECT_EQ(ActivityDay::titleOf(monday, monday.addDays(1), english), QStringLiteral("Yesterday"));
    EXPECT_EQ(ActivityDay::titleOf(monday, monday.addDays(2), english), QStringLiteral("Monday, Jan 5"));
}

} // namespace
} // namespace Lumivane
