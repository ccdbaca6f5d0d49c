/*
 * Checks the plain C++ behind key hints and key caps, without loading any QML. A hint goes through
 * two steps: keyHintPieces splits its parts into words and key groups, and WordFlowLayout breaks a
 * list of sizes into lines and places them. Both are tested by tables of input and expected
 * output. The last tests cover MenuKeysStyle, whose current value is shared by the whole process,
 * so a test that changes it must set it back.
 */
#include "Deck/KeyHintPieces.h"
#include "Deck/MenuKeysStyle.h"
#include "Deck/WordFlowLayout.h"

#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

using Part = KeyHintPart;
using Piece = KeyHintPiece;

// Three modifier glyphs and a letter in one group, which has to stay a single piece however the
// text around it is split.
const QStringList combo { "\u2303", "\u2325", "\u2318", "D" };

// One row of the table: the parts as a caller gives them and the pieces they must become, in
// order.
struct PiecesCase
{
    const char* name;
    QList<Part> parts;
    QList<Piece> pieces;
};

class KeyHintPiecesTest : public testing::TestWithParam<PiecesCase>
{
};

TEST_P(KeyHintPiecesTest, SplitsWordsAndGluesPunctuationToKeys)
{
    EXPECT_EQ(keyHintPieces(GetParam().parts), GetParam().pieces);
}

// Text right after keys gives them its first run of characters, up to white space, if it begins
// with gluing punctuation; the rest is split into words. So ", then release." leaves "," on the
// keys and makes the words "then" and "release.", while ",then again" glues ",then" whole. A
// leading space, another first character such as "-", or a word before the text instead of keys
// prevents the gluing.
INSTANTIATE_TEST_SUITE_P(Table, KeyHintPiecesTest,
    testing::Values(PiecesCase { "sentence",
                        { Part::fromText("Press"), Part::fromKeys(combo), Part::fromText(", then release.") },
                        { Piece::fromWord("Press"), Piece::fromKeys(combo, ","), Piece::fromWord("then"),
                            Piece::fromWord("release.") } },
        PiecesCase { "parenthesisAndStop", { Part::fromKeys({ "F1" }), Part::fromText(").") },
            { Piece::fromKeys({ "F1" }, ").") } },
        PiecesCase { "leadingSpaceGluesNothing", { Part::fromKeys({ "F1" }), Part::fromText(" , then") },
            { Piece::fromKeys({ "F1" }), Piece::fromWord(","), Piece::fromWord("then") } },
        PiecesCase { "runEndsOnlyAtWhiteSpace", { Part::fromKeys({ "F1" }), Part::fromText(",then again") },
            { Piece::fromKeys({ "F1" }, ",then"), Piece::fromWord("again") } },
        PiecesCase { "otherCharacterGluesNothing", { Part::fromKeys({ "F1" }), Part::fromText("-ish") },
            { Piece::fromKeys({ "F1" }), Piece::fromWord("-ish") } },
        PiecesCase { "everyGluingCharacter",
            { Part::fromKeys({ "A" }), Part::fromText(";"), Part::fromKeys({ "B" }), Part::fromText(":"),
                Part::fromKeys({ "C" }), Part::fromText("!"), Part::fromKeys({ "D" }), Part::fromText("?") },
            { Piece::fromKeys({ "A" }, ";"), Piece::fromKeys({ "B" }, ":"), Piece::fromKeys({ "C" }, "!"),
                Piece::fromKeys({ "D" }, "?") } },
        PiecesCase { "textWithoutKeysBeforeNeverGlues", { Part::fromText(", so") },
            { Piece::fromWord(","), Piece::fromWord("so") } },
        PiecesCase { "textAfterWordNeverGlues", { Part::fromText("Hold"), Part::fromText(", then") },
            { Piece::fromWord("Hold"), Piece::fromWord(","), Piece::fromWord("then") } },
        PiecesCase { "twoKeyGroups", { Part::fromKeys({ "A" }), Part::fromKeys({ "B" }) },
            { Piece::fromKeys({ "A" }), Piece::fromKeys({ "B" }) } },
        PiecesCase { "onlyWhiteSpace", { Part::fromText("  \n\t ") }, {} },
        PiecesCase { "lineBreaksSplitWords", { Part::fromText("one\ntwo\r\nthree") },
            { Piece::fromWord("one"), Piece::fromWord("two"), Piece::fromWord("three") } },
        PiecesCase { "glueThenOnlySpaces", { Part::fromKeys({ "A" }), Part::fromText(".   ") },
            { Piece::fromKeys({ "A" }, ".") } },
        PiecesCase { "emptyTextAfterKeys", { Part::fromKeys({ "A" }), Part::fromText("") },
            { Piece::fromKeys({ "A" }) } },
        PiecesCase { "nothing", {}, {} }),
    [](const testing::TestParamInfo<PiecesCase>& info) { return std::string(info.param.name); });

using Entry = WordFlowLayout::Entry;
using Line = WordFlowLayout::Line;

// The expected lines hold, for each item, its index in the input and its unchanged size.
struct LinesCase
{
    const char* name;
    qreal maxWidth;
    QList<QSizeF> sizes;
    QList<Line> lines;
};

class WordFlowLinesTest : public testing::TestWithParam<LinesCase>
{
};

TEST_P(WordFlowLinesTest, BreaksBeforeAnItemThatWouldPassTheWidth)
{
    // The gap between items in a line is 5, and between lines it is 4.
    const WordFlowLayout layout(5, 4);
    EXPECT_EQ(layout.lines(GetParam().maxWidth, GetParam().sizes), GetParam().lines);
}

// An item moves to a new line when the width used, the gap and its own width pass the limit: 20 +
// 5 + 76 = 101 breaks at 100. The first item of a line is taken whatever its width, so a too wide
// item stands alone and no empty line comes before it. That also holds for a width of 0. No items
// at all give one empty line, not an empty list.
INSTANTIATE_TEST_SUITE_P(Table, WordFlowLinesTest,
    testing::Values(LinesCase { "none", 100, {}, { Line {} } },
        LinesCase {
            "allOnOneLine", 100, { { 20, 10 }, { 30, 10 } }, { { { 0, { 20, 10 } }, { 1, { 30, 10 } } } } },
        // 20 + 5 + 75 = 100: an exact fit stays.
        LinesCase {
            "exactFitStays", 100, { { 20, 10 }, { 75, 10 } }, { { { 0, { 20, 10 } }, { 1, { 75, 10 } } } } },
        LinesCase { "onePointOverBreaks", 100, { { 20, 10 }, { 76, 10 } },
            { { { 0, { 20, 10 } } }, { { 1, { 76, 10 } } } } },
        LinesCase { "wideFirstItemStaysFirst", 50, { { 80, 10 }, { 10, 10 } },
            { { { 0, { 80, 10 } } }, { { 1, { 10, 10 } } } } },
        LinesCase { "wideItemAloneOnItsLine", 50, { { 10, 10 }, { 80, 10 }, { 10, 10 } },
            { { { 0, { 10, 10 } } }, { { 1, { 80, 10 } } }, { { 2, { 10, 10 } } } } },
        LinesCase { "zeroWidthKeepsEveryItemAlone", 0, { { 10, 10 }, { 10, 10 } },
            { { { 0, { 10, 10 } } }, { { 1, { 10, 10 } } } } }),
    [](const testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

TEST(WordFlowLayoutTest, SizeWithAndWithoutAProposedWidth)
{
    const WordFlowLayout layout(5, 4);
    // Without items the height is 0, but a proposed width is still returned as given.
    EXPECT_EQ(layout.sizeThatFits(std::nullopt, {}), QSizeF(0, 0));
    EXPECT_EQ(layout.sizeThatFits(120, {}), QSizeF(120, 0));

    // On one line the width is 20 + 5 + 30 + 5 + 40 = 100. At 55 the first two fit exactly, as 20
    // + 5 + 30 = 55, and the third wraps. The width returned is then the proposed one, not that of
    // the widest line.
    const QList<QSizeF> sizes { { 20, 10 }, { 30, 16 }, { 40, 12 } };
    // Unbounded: one line, as wide as its items and gaps, as high as its tallest.
    EXPECT_EQ(layout.sizeThatFits(std::nullopt, sizes), QSizeF(100, 16));
    // 55 wide: [20, 30] then [40]; heights 16 + 4 + 12.
    EXPECT_EQ(layout.sizeThatFits(55, sizes), QSizeF(55, 32));
}

TEST(WordFlowLayoutTest, ItemsAreCentredInTheirLine)
{
    const WordFlowLayout layout(5, 4);
    // A word beside a taller key cap, then a word on the next line.
    const QList<QSizeF> sizes { { 20, 14 }, { 30, 22 }, { 40, 14 } };
    // The first line is as high as its tallest item, 22, so the word of 14 is moved down by (22 -
    // 14) / 2 = 4. The cap starts at 20 + 5 = 25, and the second line at 22 + 4 = 26.
    const QList<QPointF> places = layout.places(55, sizes);
    ASSERT_EQ(places.size(), 3);
    EXPECT_EQ(places[0], QPointF(0, 4));
    EXPECT_EQ(places[1], QPointF(25, 0));
    EXPECT_EQ(places[2], QPointF(0, 26));
}

TEST(MenuKeysStyleTest, RawValues)
{
    // The stored names match exactly, letter case and spaces included. Other text gives no value,
    // not a default, so a caller can tell it from a real choice. The loop over both styles checks
    // that raw and fromRaw undo each other.
    EXPECT_EQ(MenuKeysStyle::fromRaw(u"caps"), MenuKeysStyle::Caps);
    EXPECT_EQ(MenuKeysStyle::fromRaw(u"spaced"), MenuKeysStyle::Spaced);
    for (const char16_t* other : { u"Caps", u"SPACED", u"", u" caps", u"plain" })
        EXPECT_EQ(MenuKeysStyle::fromRaw(other), std::nullopt) << QString::fromUtf16(other).toStdString();
    for (const MenuKeysStyle::Style style : { MenuKeysStyle::Caps, MenuKeysStyle::Spaced })
        EXPECT_EQ(MenuKeysStyle::fromRaw(MenuKeysStyle::raw(style)), style);
    EXPECT_EQ(MenuKeysStyle::raw(MenuKeysStyle::Spaced), u"spaced");
}

TEST(MenuKeysStyleTest, CapsUntilSet)
{
    // This holds only while no earlier test in the same process has left another style set, which
    // is why the tests that set Spaced go back to Caps.
    EXPECT_EQ(MenuKeysStyle::current(), MenuKeysStyle::Caps);
    MenuKeysStyle::set(MenuKeysStyle::Spaced);
    EXPECT_EQ(MenuKeysStyle::current(), MenuKeysStyle::Spaced);
    MenuKeysStyle::set(MenuKeysStyle::Caps);
}

TEST(MenuKeysStyleTest, Glyphs)
{
    // Each of these is a single symbol for a modifier, an editing key or an arrow. Below, letters,
    // digits and key names written out are no glyphs, and neither are two glyphs in one string, so
    // a combination has to be asked about key by key.
    for (const char16_t glyph : { u'\u2303', u'\u2325', u'\u21E7', u'\u2318', u'\u21EA', u'\u23CE', u'\u21A9',
             u'\u232B', u'\u2326', u'\u238B', u'\u21E5', u'\u2190', u'\u2192', u'\u2191', u'\u2193' })
        EXPECT_TRUE(MenuKeysStyle::isGlyph(QString(QChar(glyph))));
    for (const char16_t* key : { u"D", u"7", u"A", u"Ctrl", u"Super", u"F5", u"Space", u"", u"\u2318\u2318" })
        EXPECT_FALSE(MenuKeysStyle::isGlyph(key)) << QString::fromUtf16(key).toStdString();
}

} // namespace
