/*
 * Drives a menu with clicks and key presses and checks its current row, its open state and the
 * value it writes. The fixture gives every test a menu without choices; a test that needs rows
 * loads the periods and then sets a selection by value, so 30 means the row holding 30 and not a
 * row number. Moving the highlight leaves the selection alone until a row is chosen. A choice goes
 * out through selectionWritten, which the fixture's spy records.
 */
#include "Settings/VanesMenu.h"

#include "Simulated/VirtualClock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using namespace std::chrono_literals;

QList<MenuChoice> periods()
{
    return {
        { 7, QStringLiteral("A week"), QString() },
        { 30, QStringLiteral("A month"), QStringLiteral("calendar") },
        { 365, QStringLiteral("A year"), QString() },
    };
}

class VanesMenuTest : public testing::Test
{
protected:
    void SetUp() override { clock.setAutoAdvance(false); }

    // Members are built in this order and destroyed in reverse: the menu is made with the clock,
    // and the spy connects to the menu.
    VirtualClock clock;
    VanesMenu menu { clock };
    QSignalSpy written { &menu, &VanesMenu::selectionWritten };
};

TEST_F(VanesMenuTest, TheCurrentChoiceIsTheSelectedOneElseTheFirst)
{
    EXPECT_EQ(menu.currentIndex(), -1);
    EXPECT_EQ(menu.currentLabel(), QString());
    menu.setChoices(periods());
    menu.setSelection(30);
    EXPECT_EQ(menu.currentLabel(), QStringLiteral("A month"));
    EXPECT_EQ(menu.currentSymbol(), QStringLiteral("calendar"));
    // 90 is the value of no row, so the menu falls back to row 0.
    menu.setSelection(90);
    EXPECT_EQ(menu.currentIndex(), 0);
    EXPECT_EQ(menu.currentLabel(), QStringLiteral("A week"));
}

TEST_F(VanesMenuTest, OpeningHighlightsTheSelectionAndReturnWritesItAgain)
{
    menu.setChoices(periods());
    menu.setSelection(365);
    menu.click();
    ASSERT_TRUE(menu.isPresented());
    EXPECT_EQ(menu.list()->highlighted(), 2);

    // Starts true, so the check below also fails if the signal never arrives.
    bool presentedWhenWritten = true;
    QObject::connect(&menu, &VanesMenu::selectionWritten, [&] { presentedWhenWritten = menu.isPresented(); });
    EXPECT_TRUE(menu.list()->keyPressed(Qt::Key_Return, QStringLiteral("\r")));
    EXPECT_FALSE(menu.isPresented());
    // The menu closes before the value is written.
    EXPECT_FALSE(presentedWhenWritten);
    // 365 was the selection already, yet choosing it again still counts as a write.
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written.at(0).at(0), QVariant(365));
    EXPECT_EQ(menu.selection(), QVariant(365));
}

TEST_F(VanesMenuTest, AChoiceWritesTheSelection)
{
    menu.setChoices(periods());
    menu.setSelection(7);
    QSignalSpy changed(&menu, &VanesMenu::selectionChanged);
    menu.click();
    // The highlight starts on row 0, and Up from there wraps to the last row, 365.
    menu.list()->keyPressed(Qt::Key_Up, QString());
    menu.list()->keyPressed(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(menu.selection(), QVariant(365));
    EXPECT_EQ(menu.currentLabel(), QStringLiteral("A year"));
    // The spy was made after setSelection(7), so it holds just the change made by the choice;
    // setting a selection from code is not a write either.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(written.size(), 1);

    // Each opening starts again on the selected row, whatever was highlighted before.
    menu.click();
    menu.list()->setHighlighted(0);
    // A click on an open menu closes it without choosing the highlighted row.
    menu.click();
    EXPECT_FALSE(menu.isPresented());
    menu.click();
    EXPECT_EQ(menu.list()->highlighted(), 2);
}

TEST_F(VanesMenuTest, DismissingChoosesNothing)
{
    menu.setChoices(periods());
    menu.setSelection(30);
    menu.click();
    menu.list()->keyPressed(Qt::Key_Down, QString());
    menu.dismiss();
    EXPECT_FALSE(menu.isPresented());
    // Down had moved the highlight off the month row, and dismissing drops that move.
    EXPECT_EQ(menu.selection(), QVariant(30));
    EXPECT_TRUE(written.isEmpty());
}

TEST_F(VanesMenuTest, ASingleChoiceIsPlainTextAndNeverWrites)
{
    menu.setChoices(periods().mid(1, 1));
    // 365 has no row in this menu, so the label shows the one row there is while the selection
    // keeps its value.
    menu.setSelection(365);
    EXPECT_TRUE(menu.isOnlyChoice());
    EXPECT_EQ(menu.currentLabel(), QStringLiteral("A month"));

    menu.click();
    EXPECT_FALSE(menu.isPresented());
    // Not even a choice reaching the list writes it.
    menu.list()->chooseAt(0);
    menu.list()->keyPressed(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(menu.selection(), QVariant(365));
}

TEST_F(VanesMenuTest, AnEmptyMenuOpensAnEmptyList)
{
    EXPECT_FALSE(menu.isOnlyChoice());
    menu.click();
    EXPECT_TRUE(menu.isPresented());
    // With no rows the list still takes the key, but Return neither closes the menu nor writes.
    EXPECT_TRUE(menu.list()->keyPressed(Qt::Key_Return, QStringLiteral("\r")));
    EXPECT_TRUE(menu.list()->keyPressed(Qt::Key_Down, QString()));
    EXPECT_TRUE(menu.isPresented());
    EXPECT_TRUE(written.isEmpty());
}

} // namespace
} // namespace Lumivane
