/*
 * Checks a list model that knows where every entry lies but holds model rows only for those near
 * the visible span. The tests set the heights first, because positions follow from them, then
 * compare the held span with entryAt() on the same object. show() changes the held rows at once,
 * while showSoon() fills them over later turns of the event loop, which the tests run by hand.
 * Signal spies tell rows added or dropped at the ends from a full reset.
 */
#include "Settings/ActivityRowList.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimeZone>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace Lumivane {
namespace {

// 100 rows of height 20 with a rule of 10 between them; every tenth has a detail line of 15.
ActivityRowList makeRows()
{
    QList<ActivityEntry> entries;
    const QDateTime at(QDate(2026, 1, 6), QTime(14, 5), QTimeZone::utc());
    for (int i = 0; i < 100; ++i) {
        // Wrapping the literal in std::optional gives both arms of the conditional a common type;
        // a bare QString and std::nullopt have none.
        entries.append({ QString::number(i), ActivityKind::brightness, QStringLiteral("Studio"), 0.1, 0.2,
            i % 10 == 0 ? std::optional(QStringLiteral("detail")) : std::nullopt, at, at, 1 });
    }
    return ActivityRowList(entries, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc());
}

TEST(ActivityRowListTest, PlacesEveryRowAndHoldsOnlyThoseNearTheScreen)
{
    ActivityRowList rows = makeRows();
    rows.setRowHeight(20);
    rows.setRuleHeight(10);
    rows.setDetailHeight(15);
    EXPECT_EQ(rows.rowCount(), 0);
    EXPECT_EQ(rows.top(0), 0);
    // Entry 0 takes 20 + 15 for its detail and 10 for the rule below, so entry 1 starts at 45.
    EXPECT_EQ(rows.top(1), 45);
    EXPECT_EQ(rows.top(2), 75);
    EXPECT_EQ(rows.top(11), 11 * 30 + 2 * 15);
    EXPECT_EQ(rows.totalHeight(), 100 * 20 + 99 * 10 + 10 * 15);
    // Positions outside the list clamp to the first or last entry. The rule from 35 to 45 belongs
    // to the entry above it, so 44 is still entry 0.
    EXPECT_EQ(rows.entryAt(-5), 0);
    EXPECT_EQ(rows.entryAt(44), 0);
    EXPECT_EQ(rows.entryAt(45), 1);
    EXPECT_EQ(rows.entryAt(1e9), 99);

    // A screen of 300 with a screen's worth either side.
    rows.show(600, 900);
    // 300 falls in entry 9 and 1200 is exactly the top of entry 38, so the half-open span is 9 to
    // 39 and model row 0 stands for entry 9.
    const auto [first, end] = rows.shown();
    EXPECT_EQ(first, rows.entryAt(300));
    EXPECT_EQ(end, rows.entryAt(1200) + 1);
    EXPECT_EQ(rows.rowCount(), end - first);
    EXPECT_EQ(rows.data(rows.index(0), ActivityRowList::TopRole).toReal(), rows.top(first));
    EXPECT_EQ(rows.data(rows.index(0), ActivityRowList::HeadlineRole).toString(),
        QStringLiteral("Studio: brightness 10% → 20%"));

    // Scrolling within what is held changes nothing; further on, rows come and go at the ends only.
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    rows.show(650, 950);
    EXPECT_EQ(inserted.size() + removed.size(), 0);
    // The span moves from 9–39 to 28–58. The overlap stays, so one block leaves the front and one
    // joins the end; the spies count signals, not rows.
    rows.show(1200, 1500);
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(rows.shown().first, rows.entryAt(900));

    // Off screen: nothing held, and back again.
    rows.show(10, 5);
    EXPECT_EQ(rows.rowCount(), 0);
    rows.show(1200, 1500);
    EXPECT_EQ(rows.shown().first, rows.entryAt(900));
    // FirstRole follows the entry's place in the whole list: model row 0 is entry 28 here.
    EXPECT_FALSE(rows.data(rows.index(0), ActivityRowList::FirstRole).toBool());
    rows.show(0, 300);
    EXPECT_TRUE(rows.data(rows.index(0), ActivityRowList::FirstRole).toBool());
}

TEST(ActivityRowListTest, ShowSoonHoldsTheRowsAFewATurnFromTheNextOnUnlessOvertaken)
{
    QList<ActivityEntry> entries;
    const QDateTime at(QDate(2026, 1, 6), QTime(14, 5), QTimeZone::utc());
    for (int i = 0; i < 100; ++i)
        entries.append(
            { QString::number(i), ActivityKind::preset, QStringLiteral("Studio"), {}, {}, {}, at, at, 1 });
    ActivityRowList rows(entries, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc());
    rows.setRowHeight(20);
    rows.setRuleHeight(10);

    rows.showSoon(0, 300);
    EXPECT_EQ(rows.rowCount(), 0) << "not while the view lays out";
    EXPECT_TRUE(rows.settling());
    // Without details entries start every 30, so 300 is the top of entry 10 and 600 that of entry
    // 20: 11 rows for the screen, 21 with the margin.
    const qsizetype onScreen = rows.entryAt(300) + 1;
    const qsizetype all = rows.entryAt(600) + 1;
    ASSERT_GT(onScreen, ActivityRowList::rowsPerStep) << "the screen takes more than one turn";
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    // Turn by turn: a few rows more each, those on screen before any beyond them.
    std::vector<qsizetype> ends;
    // The cap on turns lets a fill that never settles fail at the assertion below instead of
    // hanging.
    for (int turn = 0; turn < 100 && rows.settling(); ++turn) {
        QCoreApplication::processEvents();
        ends.push_back(rows.shown().second);
    }
    ASSERT_FALSE(rows.settling());
    ASSERT_GE(ends.size(), 3u);
    qsizetype held = 0;
    bool screenHeld = false;
    for (const qsizetype end : ends) {
        EXPECT_LE(end - held, ActivityRowList::rowsPerStep);
        // A turn may pass the screen's last row only if the turn before had reached it, so one
        // turn has to end at exactly 11.
        if (end > onScreen) {
            EXPECT_TRUE(screenHeld) << "the screen's rows were all there a turn before";
        }
        screenHeld = end >= onScreen;
        held = end;
    }
    EXPECT_NE(std::find(ends.begin(), ends.end(), onScreen), ends.end());
    EXPECT_EQ(rows.shown(), std::make_pair(qsizetype(0), all));
    EXPECT_EQ(resets.size() + removed.size(), 0) << "the rows held keep their items";
    rows.show(10, 310);
    EXPECT_EQ(rows.shown().second, all) << "then held as after show()";

    rows.showSoon(0, 300);
    rows.show(1500, 1800);
    EXPECT_FALSE(rows.settling());
    // Gives a step still queued from showSoon() its chance to run.
    QCoreApplication::processEvents();
    EXPECT_EQ(rows.shown().first, rows.entryAt(1200)) << "an earlier request does not undo a later show()";

    // Overtaken midway.
    rows.show(0, -1);
    rows.showSoon(0, 300);
    QCoreApplication::processEvents();
    // One turn has run from an empty list, so this replaces a partly filled span; the next turn
    // must add nothing to 40–71.
    rows.show(1500, 1800);
    QCoreApplication::processEvents();
    EXPECT_EQ(rows.shown(), std::make_pair(rows.entryAt(1200), rows.entryAt(2100) + 1));
}

} // namespace
} // namespace Lumivane
