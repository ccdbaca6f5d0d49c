/*
 * Checks the line that tells when the last check ran: never, today, yesterday or a date, each with
 * the time in the locale's own form. The function gets the present moment as an argument, so the
 * results do not depend on the machine's clock. A table covers the wording in UTC, and two further
 * tests cover time zones, a daylight saving change and a future date.
 */
#include "Settings/LastCheckLine.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

QDateTime at(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), QTimeZone::utc());
}

struct LastCheckCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ from the others.
    const char* name;
    std::optional<QDateTime> last;
    const char* locale;
    const char* line;
};

class LastCheckLineTest : public testing::TestWithParam<LastCheckCase>
{
};

TEST_P(LastCheckLineTest, SaysWhenTheLastCheckRan)
{
    const LastCheckCase& example = GetParam();
    const QDateTime now = at(3, 4, 14, 30);
    EXPECT_EQ(lastCheckLine(example.last, now, QLocale(QString::fromLatin1(example.locale))),
        QString::fromUtf8(example.line));
}

// Days are counted by date, not by hours. Midnight on 3 March is 38 and a half hours before now
// and still reads Yesterday, while one minute earlier gets a date.
INSTANTIATE_TEST_SUITE_P(Table, LastCheckLineTest,
    testing::Values(LastCheckCase { "never", std::nullopt, "en_US", "Never checked" },
        LastCheckCase { "todayMorning", at(3, 4, 9, 5), "en_US", "Last check: Today, 9:05 AM" },
        LastCheckCase { "todayMidnight", at(3, 4, 0, 0), "en_US", "Last check: Today, 12:00 AM" },
        LastCheckCase { "yesterdayEvening", at(3, 3, 21, 30), "en_US", "Last check: Yesterday, 9:30 PM" },
        LastCheckCase { "yesterdayFirstMinute", at(3, 3, 0, 0), "en_US", "Last check: Yesterday, 12:00 AM" },
        LastCheckCase { "twoDaysAgo", at(3, 2, 23, 59), "en_US", "Last check: Mar 2, 11:59 PM" },
        LastCheckCase { "lastYear", QDateTime(QDate(2025, 12, 31), QTime(8, 0), QTimeZone::utc()), "en_US",
            "Last check: Dec 31, 8:00 AM" },
        LastCheckCase { "todayIn24Hours", at(3, 4, 9, 5), "en_GB", "Last check: Today, 09:05" },
        LastCheckCase { "yesterdayIn24Hours", at(3, 3, 21, 30), "en_GB", "Last check: Yesterday, 21:30" },
        LastCheckCase { "olderIn24Hours", at(2, 20, 17, 45), "en_GB", "Last check: 20 Feb, 17:45" }),
    [](const testing::TestParamInfo<LastCheckCase>& info) { return std::string(info.param.name); });

TEST(LastCheckLineZoneTest, CountsDaysWhereNowIs)
{
    // 23:30 in UTC on the 3rd is already the 4th an hour east of it.
    const QTimeZone east(3600);
    const QDateTime now(QDate(2026, 3, 4), QTime(8, 0), east);
    // The hour east turns 23:30 into 00:30 on the 4th, the date of now.
    const QDateTime last(QDate(2026, 3, 3), QTime(23, 30), QTimeZone::utc());
    EXPECT_EQ(lastCheckLine(last, now, QLocale(QStringLiteral("en_GB"))),
        QStringLiteral("Last check: Today, 00:30"));
}

// The day the clocks go forward in New York, and a check dated after now.
TEST(LastCheckLineZoneTest, ADaylightSavingDayAndTheFuture)
{
    const QTimeZone newYork(QByteArrayLiteral("America/New_York"));
    ASSERT_TRUE(newYork.isValid());
    // The clocks jump from 2:00 to 3:00 that night, so this noon comes only 11 hours after
    // midnight.
    const QDateTime now(QDate(2026, 3, 8), QTime(12, 0), newYork);
    const QLocale us(QStringLiteral("en_US"));
    EXPECT_EQ(lastCheckLine(QDateTime(QDate(2026, 3, 8), QTime(0, 1), newYork), now, us),
        QStringLiteral("Last check: Today, 12:01 AM"));
    EXPECT_EQ(lastCheckLine(QDateTime(QDate(2026, 3, 8), QTime(3, 30), newYork), now, us),
        QStringLiteral("Last check: Today, 3:30 AM"));
    EXPECT_EQ(lastCheckLine(QDateTime(QDate(2026, 3, 7), QTime(23, 59), newYork), now, us),
        QStringLiteral("Last check: Yesterday, 11:59 PM"));
    // A later day gets its date, not Today.
    EXPECT_EQ(lastCheckLine(QDateTime(QDate(2026, 3, 10), QTime(9, 0), newYork), now, us),
        QStringLiteral("Last check: Mar 10, 9:00 AM"));
}

} // namespace
} // namespace Lumivane
