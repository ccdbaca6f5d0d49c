/*
 * Checks a list of choices that is driven by arrows, Return, clicks and typed text. The list keeps
 * a highlighted row apart from the selected choice: arrows and typing move the highlight, and only
 * Return or a click emits chosen, with the choice's id and not its row. Typed characters collect
 * in a buffer that starts over after a pause, which is why the list is given a clock. keyPressed()
 * returns whether the key was handled, and the tests check that result along with the highlight.
 */
#include "Settings/VanesChoices.h"

#include "Simulated/VirtualClock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using namespace std::chrono_literals;

// Each id is its row plus one, so a test that mixes up the two fails. The shared first letters and
// the two-word label give the typing tests something to tell apart.
QList<MenuChoice> fruit()
{
    return {
        { 1, QStringLiteral("Apple"), QString() },
        { 2, QStringLiteral("Apricot"), QStringLiteral("leaf") },
        { 3, QStringLiteral("Banana"), QString() },
        { 4, QStringLiteral("Blueberry"), QString() },
        { 5, QStringLiteral("Red Currant"), QString() },
    };
}

class VanesChoicesTest : public testing::Test
{
protected:
    // Time must move only through advance(), because the typing tests depend on exact gaps between
    // keys.
    void SetUp() override { clock.setAutoAdvance(false); }

    VirtualClock clock;
    // Declared after the clock it is built with: members are constructed in order and destroyed in
    // reverse, so the clock outlives the list.
    VanesChoices list { clock };
};

TEST_F(VanesChoicesTest, AppearingHighlightsTheSelectedRowOrTheFirst)
{
    list.setChoices(fruit());
    list.setSelected(3);
    list.appear();
    // The selected id 3 sits in row 2.
    EXPECT_EQ(list.highlighted(), 2);
    EXPECT_TRUE(list.data(list.index(2), VanesChoices::SelectedRole).toBool());

    // A selection no choice has marks no row and highlights the first.
    list.setSelected(42);
    list.appear();
    EXPECT_EQ(list.highlighted(), 0);
    for (int row = 0; row < list.count(); ++row)
        EXPECT_FALSE(list.data(list.index(row), VanesChoices::SelectedRole).toBool()) << row;
}

// One row of the arrow table: the list takes the first rows entries of fruit(), start is the row
// highlighted before the keys, and highlighted is the row expected after them.
struct KeysCase
{
    const char* name;
    int rows;
    int start;
    QList<int> keys;
    int highlighted;
};

class VanesChoicesKeys : public testing::TestWithParam<KeysCase>
{
};

TEST_P(VanesChoicesKeys, ArrowsMoveTheHighlightAndWrapAround)
{
    const KeysCase& c = GetParam();
    VirtualClock clock;
    VanesChoices list(clock);
    list.setChoices(fruit().mid(0, c.rows));
    list.setHighlighted(c.start);
    // The spies are created after setHighlighted(), so they count only signals caused by the keys.
    QSignalSpy shown(&list, &VanesChoices::highlightShown);
    QSignalSpy chosen(&list, &VanesChoices::chosen);
    for (const int key : c.keys)
        EXPECT_TRUE(list.keyPressed(key, QString()));
    EXPECT_EQ(list.highlighted(), c.highlighted);
    // Every arrow reports the highlight once, even when a single row leaves it where it was. An
    // empty list still handles the keys but has no row to report.
    EXPECT_EQ(shown.size(), c.rows == 0 ? 0 : c.keys.size());
    EXPECT_TRUE(chosen.isEmpty());
}

// UpAndDown, for example, goes from row 2 to 1, to 0, round to 4 and back to 0. The last argument
// turns each name into part of the test's name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, VanesChoicesKeys,
    testing::Values(KeysCase { "DownOnce", 5, 0, { Qt::Key_Down }, 1 },
        KeysCase { "UpOnce", 5, 3, { Qt::Key_Up }, 2 },
        KeysCase { "UpOnTheFirstGoesToTheLast", 5, 0, { Qt::Key_Up }, 4 },
        KeysCase { "DownOnTheLastGoesToTheFirst", 5, 4, { Qt::Key_Down }, 0 },
        KeysCase { "AroundTheWholeList", 3, 1, { Qt::Key_Down, Qt::Key_Down, Qt::Key_Down }, 1 },
        KeysCase { "UpAndDown", 5, 2, { Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down }, 0 },
        KeysCase { "SingleRowStays", 1, 0, { Qt::Key_Down, Qt::Key_Up }, 0 },
        KeysCase { "EmptyListDoesNothing", 0, 0, { Qt::Key_Down, Qt::Key_Up }, 0 }),
    [](const testing::TestParamInfo<KeysCase>& info) { return info.param.name; });

TEST_F(VanesChoicesTest, MoveWrapsForAnyStep)
{
    list.setChoices(fruit());
    // From row 0, six up in five rows is one up after a full round, giving row 4. Seven down from
    // there is 11, and 11 modulo 5 is row 1. A plain % on the negative sum would leave -1.
    list.move(-6);
    EXPECT_EQ(list.highlighted(), 4);
    list.move(7);
    EXPECT_EQ(list.highlighted(), 1);
}

TEST_F(VanesChoicesTest, ReturnChoosesTheHighlightedRowAndIsAlwaysHandled)
{
    list.setChoices(fruit());
    QSignalSpy chosen(&list, &VanesChoices::chosen);

    // The pointer entering a row highlights it; Return then chooses it.
    list.setHighlighted(3);
    EXPECT_TRUE(list.keyPressed(Qt::Key_Return, QStringLiteral("\r")));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0), QVariant(4));

    list.setChoices({});
    // Return counts as handled even with nothing to choose, but the number of signals stays at
    // one.
    EXPECT_TRUE(list.keyPressed(Qt::Key_Return, QStringLiteral("\r")));
    EXPECT_EQ(chosen.size(), 1);
}

TEST_F(VanesChoicesTest, ClickingARowChoosesIt)
{
    list.setChoices(fruit());
    QSignalSpy chosen(&list, &VanesChoices::chosen);
    list.chooseAt(1);
    // There is no row 7, so this call must emit nothing. The click on row 1 gives id 2 and leaves
    // the highlight on row 0.
    list.chooseAt(7);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0), QVariant(2));
    EXPECT_EQ(list.highlighted(), 0);
}

TEST_F(VanesChoicesTest, OtherKeysAreNotHandled)
{
    list.setChoices(fruit());
    list.setHighlighted(2);
    // Some of these keys carry text, yet neither a space nor a control character may enter the
    // search. Key_Enter is refused although Key_Return chooses, even with the same text.
    for (const auto& [key, text] : { std::pair { int(Qt::Key_Space), QStringLiteral(" ") },
             std::pair { int(Qt::Key_Escape), QStringLiteral("\x1b") },
             std::pair { int(Qt::Key_Tab), QStringLiteral("\t") },
             std::pair { int(Qt::Key_Enter), QStringLiteral("\r") },
             std::pair { int(Qt::Key_Home), QString() }, std::pair { int(Qt::Key_Shift), QString() } })
        EXPECT_FALSE(list.keyPressed(key, text)) << key;
    EXPECT_EQ(list.highlighted(), 2);
}

struct TypedKey
{
    std::chrono::milliseconds after; // time since the key before
    const char* text;
    // False when the character is not taken or when the buffer with it matches no label; the
    // highlight then stays where it was.
    bool handled;
    int highlighted;
};

struct TypingCase
{
    const char* name;
    QList<TypedKey> keys;
};

class VanesChoicesTyping : public testing::TestWithParam<TypingCase>
{
};

TEST_P(VanesChoicesTyping, TypedCharactersSelectByLabel)
{
    VirtualClock clock;
    clock.setAutoAdvance(false);
    VanesChoices list(clock);
    list.setChoices(fruit());
    QSignalSpy chosen(&list, &VanesChoices::chosen);
    int step = 0;
    for (const TypedKey& key : GetParam().keys) {
        // Advancing before the key makes the gap count from the previous key, not from the start
        // of the word.
        clock.advance(key.after);
        const QString text = QString::fromUtf8(key.text);
        // The unknown key code leaves the text as the only thing that can decide the match.
        EXPECT_EQ(list.keyPressed(Qt::Key_unknown, text), key.handled) << "key " << step;
        EXPECT_EQ(list.highlighted(), key.highlighted) << "key " << step;
        ++step;
    }
    // Typing only moves the highlight.
    EXPECT_TRUE(chosen.isEmpty());
}

// The pause is measured between neighbouring keys: "a", "p", "r" at 700 ms apart build "apr" and
// reach Apricot, while 701 ms starts over. Labels that begin with the buffer win over labels that
// contain it, so "r" goes to Red Currant although Apricot comes first. A character without a match
// stays in the buffer: after "b" and "x", "l" searches for "bxl" and not "bl". A space is left
// out, so "r", space, "e" searches for "re".
INSTANTIATE_TEST_SUITE_P(Table, VanesChoicesTyping,
    testing::Values(TypingCase { "FirstLetter", { { 0ms, "b", true, 2 } } },
        TypingCase { "IgnoresCase", { { 0ms, "B", true, 2 }, { 100ms, "L", true, 3 } } },
        TypingCase { "TwoLettersWithinThePause",
            { { 0ms, "a", true, 0 }, { 700ms, "p", true, 0 }, { 700ms, "r", true, 1 } } },
        TypingCase { "ALongerPauseStartsOver", { { 0ms, "a", true, 0 }, { 701ms, "b", true, 2 } } },
        TypingCase { "ContainsWhenNoLabelBegins", { { 0ms, "c", true, 1 }, { 0ms, "u", true, 4 } } },
        TypingCase { "BeginningWinsOverContaining",
            { { 0ms, "r", true, 4 }, { 0ms, "e", true, 4 }, { 0ms, "d", true, 4 } } },
        TypingCase { "NoMatchKeepsTheBuffer",
            { { 0ms, "b", true, 2 }, { 0ms, "x", false, 2 }, { 0ms, "l", false, 2 } } },
        TypingCase { "NoMatchForgottenAfterThePause", { { 0ms, "x", false, 0 }, { 1s, "b", true, 2 } } },
        TypingCase {
            "SpaceIsNotTyped", { { 0ms, "r", true, 4 }, { 0ms, " ", false, 4 }, { 0ms, "e", true, 4 } } }),
    [](const testing::TestParamInfo<TypingCase>& info) { return info.param.name; });

TEST_F(VanesChoicesTest, DigitsPunctuationAndAccentedLettersSelect)
{
    list.setChoices({ { 1, QStringLiteral("Never"), QString() }, { 2, QStringLiteral("1 day"), QString() },
        { 3, QStringLiteral("(Custom)"), QString() }, { 4, QStringLiteral("Éclair"), QString() } });
    EXPECT_TRUE(list.keyPressed(Qt::Key_1, QStringLiteral("1")));
    EXPECT_EQ(list.highlighted(), 1);
    // A second is longer than the pause, so the next character is searched alone; "1(" would match
    // no label.
    clock.advance(1s);
    EXPECT_TRUE(list.keyPressed(Qt::Key_ParenLeft, QStringLiteral("(")));
    EXPECT_EQ(list.highlighted(), 2);
    clock.advance(1s);
    EXPECT_TRUE(list.keyPressed(Qt::Key_Eacute, QStringLiteral("É")));
    EXPECT_EQ(list.highlighted(), 3);
}

TEST_F(VanesChoicesTest, TheFirstKeyStartsAFreshSearchEvenAtTimeZero)
{
    // The buffer starts in the distant past, so the first key never extends anything.
    list.setChoices(fruit());
    EXPECT_TRUE(list.keyPressed(Qt::Key_B, QStringLiteral("b")));
    EXPECT_EQ(list.highlighted(), 2);
    // Nothing is selected, so appearing moves the highlight from Banana back to the first row.
    list.appear();
    EXPECT_EQ(list.highlighted(), 0);
    // Once the pause has passed, "r" stands alone and finds Red Currant; "br" would match nothing.
    clock.advance(1s);
    EXPECT_TRUE(list.keyPressed(Qt::Key_R, QStringLiteral("r")));
    EXPECT_EQ(list.highlighted(), 4);
}

} // namespace
} // namespace Lumivane
