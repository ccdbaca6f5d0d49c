/*
 * Checks how a list model of activity days takes in a replacement: the data is there at once,
 * while the cards, its model rows, follow one per turn of the event loop. The tests hand it
 * made-up days, turn the loop by hand and look at the row count after each turn. Since steps run
 * only when events are processed, a test decides exactly how far the list has come.
 */
#include "Settings/ActivityDayList.h"

#include "Settings/ActivityRowList.h"
#include "common/RunUntil.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

// Day i lies i whole days before noon on 31 January 2026, so the result is already newest first: a
// count of 3 gives 31, 30 and 29 January. Each day holds a single entry whose id is i.
QList<ActivityDay> makeDays(int count, const QString& subject)
{
    QList<ActivityDay> days;
    const QDateTime start(QDate(2026, 1, 31), QTime(12, 0), QTimeZone::utc());
    for (int i = 0; i < count; ++i) {
        const QDateTime at = start.addDays(-i);
        days.append({ at.date(), QStringLiteral("Day %1").arg(i),
            { { QString::number(i), ActivityKind::preset, subject, {}, {}, {}, at, at, 1 } }, 0 });
    }
    return days;
}

QStringList titles(const ActivityDayList& list)
{
    QStringList result;
    for (int row = 0; row < list.rowCount(); ++row)
        result.append(list.data(list.index(row), ActivityDayList::TitleRole).toString());
    return result;
}

// Until no step is left; a step is one turn of the event loop.
int turnsToAll(ActivityDayList& list)
{
    int turns = 0;
    // The bound of 100 turns lets a stalled list fail the caller's checks instead of hanging the
    // run.
    while (list.rowCount() < list.days().size() && turns < 100) {
        QCoreApplication::processEvents();
        ++turns;
    }
    return turns;
}

TEST(ActivityDayListTest, NewDaysArriveOneATurnNewestFirst)
{
    ActivityDayList list;
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    list.setDays(makeDays(7, QStringLiteral("Desk")), QLocale(QLocale::English), QTimeZone::utc());
    EXPECT_EQ(list.days().size(), 7) << "every day is there at once";
    EXPECT_EQ(list.rowCount(), 0) << "no card is made with the replacement";
    ASSERT_NE(list.rows(6), nullptr) << "the rows of a day not yet taken in are there too";

    QStringList seen;
    for (int turn = 0; turn < 7; ++turn) {
        QCoreApplication::processEvents();
        seen = titles(list);
        EXPECT_EQ(list.rowCount(), turn + 1);
    }
    EXPECT_EQ(seen, (QStringList { "Day 0", "Day 1", "Day 2", "Day 3", "Day 4", "Day 5", "Day 6" }));
    // The signal carries parent, first and last row, so last - first + 1 is the size of one
    // insertion.
    for (const QList<QVariant>& arguments : std::as_const(inserted))
        EXPECT_EQ(arguments.at(2).toInt() - arguments.at(1).toInt() + 1, ActivityDayList::daysPerStep);
    // One more turn after the last day must add nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(list.rowCount(), 7);
}

TEST(ActivityDayListTest, NoDayIsTakenInWhileACardShownMakesItsFirstRows)
{
    QList<ActivityDay> days = makeDays(3, QStringLiteral("Desk"));
    const ActivityEntry entry = days.first().entries.first();
    // The first day ends up with 1 + 40 = 41 entries, enough that its rows need several turns.
    for (int i = 0; i < 40; ++i)
        days.first().entries.append(entry);
    ActivityDayList list;
    list.setRowHeight(20);
    list.setRuleHeight(10);
    list.setDays(days, QLocale(QLocale::English), QTimeZone::utc());
    QCoreApplication::processEvents();
    ASSERT_EQ(list.rowCount(), 1);
    // As the view does once the first card stands in place.
    list.rows(0)->showSoon(0, 600);
    int turns = 0;
    while (list.rows(0)->settling() && turns < 100) {
        EXPECT_EQ(list.rowCount(), 1) << "turn " << turns;
        QCoreApplication::processEvents();
        ++turns;
    }
    // Without more than one turn the loop above would have shown little about the other days
    // waiting.
    EXPECT_GT(turns, 1);
    EXPECT_EQ(list.rows(0)->rowCount(), 41);
    ASSERT_TRUE(Testing::runUntil([&] { return list.rowCount() == 3; }));
    EXPECT_EQ(titles(list), (QStringList { "Day 0", "Day 1", "Day 2" }));
}

TEST(ActivityDayListTest, ANewReadOrAClearStopsTheSteps)
{
    ActivityDayList list;
    list.setDays(makeDays(9, QStringLiteral("Old")), QLocale(QLocale::English), QTimeZone::utc());
    // One old day is taken in before the replacement, so steps are still pending when the new days
    // arrive.
    QCoreApplication::processEvents();
    list.setDays(makeDays(3, QStringLiteral("New")), QLocale(QLocale::English), QTimeZone::utc());
    turnsToAll(list);
    // Turns beyond the three needed give a leftover step of the nine old days the chance to show
    // itself.
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.rows(2)->entryCount(), 1);

    list.setDays(makeDays(9, QStringLiteral("Old")), QLocale(QLocale::English), QTimeZone::utc());
    // Cleared before any turn has run, so not even the first step may add a card.
    list.clear();
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_TRUE(list.days().isEmpty());
}

} // namespace
} // namespace Lumivane
