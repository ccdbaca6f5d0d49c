/*
 * Checks how a key code and its modifier flags are held, stored as JSON and shown as text. The two
 * ways in differ: the constructor strips flags outside the four modifiers, whereas decoding keeps
 * the bits as stored, so a combo survives a read and a write unchanged. Tables of key codes then
 * go through the naming methods, from key cap symbols to spelled-out words and equivalent
 * characters.
 */
#include "LumivaneCore/KeyCombo.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <unordered_set>

using namespace Lumivane;

namespace {

// Text that does not parse, or is not an object, comes back as an empty object, so a typing slip
// in a literal looks like a combo without members.
QJsonValue parse(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(KeyCombo, InitialiserKeepsOnlyTheFourModifiers)
{
    // 0x1C0000 carries control, option and command; 0x100 and 0x10000 lie outside the mask and are
    // dropped.
    const KeyCombo combo(2, 0x1C0000 | 0x100 | 0x10000);
    EXPECT_EQ(combo.keyCode(), 2);
    EXPECT_EQ(combo.modifiers(), 0x1C0000u);
    EXPECT_TRUE(combo.hasControl());
    EXPECT_TRUE(combo.hasOption());
    EXPECT_TRUE(combo.hasCommand());
    EXPECT_FALSE(combo.hasShift());
}

TEST(KeyCombo, DecodingKeepsEveryStoredBit)
{
    // 1835264 is 0x1C0100, the three modifiers plus the extra bit 0x100. The decoder keeps that
    // bit and the constructor drops it, so the two combos compared below are unequal.
    const Decoded<KeyCombo> decoded = KeyCombo::fromJson(parse(R"({"keyCode": 2, "modifiers": 1835264})"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->modifiers(), 0x1C0000u | 0x100u);
    EXPECT_NE(*decoded, KeyCombo(2, 0x1C0000 | 0x100));

    // Stored files read back identically.
    const Decoded<KeyCombo> again = KeyCombo::fromJson(decoded->toJson());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *decoded);
}

TEST(KeyCombo, EqualCombosHashEqually)
{
    const std::unordered_set<KeyCombo> combos { KeyCombo(2, KeyCombo::control),
        KeyCombo(2, KeyCombo::control), KeyCombo(2, KeyCombo::shift), KeyCombo(3, KeyCombo::control) };
    EXPECT_EQ(combos.size(), 3u);
    // The constructor has already removed 0x100 on the right, so both sides hash the same value.
    EXPECT_EQ(qHash(KeyCombo(49, KeyCombo::shift)), qHash(KeyCombo(49, KeyCombo::shift | 0x100)));
}

TEST(KeyCombo, JSONFormHoldsExactlyTheCodeAndTheFlags)
{
    const QJsonObject json = KeyCombo(2, 0x1C0000).toJson();
    // 0x1C0000 is 1835008 in decimal. Comparing the compact text also catches an added member.
    EXPECT_EQ(QJsonDocument(json).toJson(QJsonDocument::Compact), R"({"keyCode":2,"modifiers":1835008})");
}

TEST(KeyCombo, DecodingRejectsMissingOrBadMembers)
{
    // Values are not rounded, wrapped or converted to fit: 65536 is one past the 16-bit range, 2.5
    // is not cut to 2, and the string "2" is not read as a number.
    const char* const bad[] = {
        R"({"keyCode": 2})",
        R"({"modifiers": 0})",
        R"({"keyCode": null, "modifiers": 0})",
        R"({"keyCode": 65536, "modifiers": 0})",
        R"({"keyCode": -1, "modifiers": 0})",
        R"({"keyCode": 2.5, "modifiers": 0})",
        R"({"keyCode": "2", "modifiers": 0})",
        R"({"keyCode": 2, "modifiers": -1})",
        R"({"keyCode": 2, "modifiers": 1e30})",
        R"({"keyCode": 2, "modifiers": true})",
    };
    for (const char* json : bad)
        EXPECT_FALSE(KeyCombo::fromJson(parse(json))) << json;

    EXPECT_FALSE(KeyCombo::fromJson(QJsonValue(2)));
    const Decoded<KeyCombo> missing = KeyCombo::fromJson(parse(R"({"keyCode": 2})"));
    EXPECT_EQ(missing.error().key, QStringLiteral("modifiers"));

    // 65535 is the largest 16-bit code, and the unknown member x is ignored.
    const Decoded<KeyCombo> edge = KeyCombo::fromJson(parse(R"({"keyCode": 65535, "modifiers": 0, "x": 1})"));
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->keyCode(), 65535);
}

TEST(KeyCombo, DisplayNamesModifiersInAFixedOrder)
{
    // display() is parts() joined with plus signs. Code 52 has no name and falls back to its
    // number.
    const struct
    {
        KeyCombo combo;
        QStringList parts;
        QString display;
    } cases[] = {
        { KeyCombo(2, 0x1C0000), { "Ctrl", "Alt", "Super", "D" }, "Ctrl+Alt+Super+D" },
        { KeyCombo(49, KeyCombo::shift | KeyCombo::command), { "Shift", "Super", "Space" },
            "Shift+Super+Space" },
        { KeyCombo(0, KeyCombo::modifierMask), { "Ctrl", "Alt", "Shift", "Super", "A" },
            "Ctrl+Alt+Shift+Super+A" },
        { KeyCombo(52, 0), { "key 52" }, "key 52" },
        { KeyCombo(122, KeyCombo::option), { "Alt", "F1" }, "Alt+F1" },
        { KeyCombo(126, KeyCombo::shift), { "Shift", QString(QChar(0x2191)) },
            "Shift+" + QString(QChar(0x2191)) },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.combo.parts(), c.parts) << c.display.toStdString();
        EXPECT_EQ(c.combo.display(), c.display);
    }
}

TEST(KeyCombo, WordsNameAPunctuationKey)
{
    // words() spells out punctuation, so code 43 gives Comma, while letters and Space read as they
    // do in display().
    const struct
    {
        KeyCombo combo;
        QString words;
    } cases[] = {
        { KeyCombo(43, KeyCombo::control), "Ctrl+Comma" },
        { KeyCombo(47, KeyCombo::control | KeyCombo::shift), "Ctrl+Shift+Period" },
        { KeyCombo(27, KeyCombo::option), "Alt+Minus" },
        { KeyCombo(44, KeyCombo::command), "Super+Slash" },
        { KeyCombo(2, 0x1C0000), "Ctrl+Alt+Super+D" },
        { KeyCombo(49, KeyCombo::shift), "Shift+Space" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.combo.words(), c.words) << c.combo.display().toStdString();
    // The caps stay as drawn.
    EXPECT_EQ(KeyCombo(43, KeyCombo::control).parts(), (QStringList { "Ctrl", "," }));
}

TEST(KeyCombo, KeyNamesAndEquivalents)
{
    // A code without a name yields "key N" and an empty equivalent. Letters are named in upper
    // case but have a lower-case equivalent, and arrows and function keys map to code points from
    // 0xF700 up.
    const struct
    {
        std::uint16_t code;
        QString name;
        QString equivalent;
    } cases[] = {
        { 0, "A", "a" },
        { 10, "key 10", "" },
        { 18, "1", "1" },
        { 22, "6", "6" },
        { 24, "=", "=" },
        { 39, "'", "'" },
        { 42, "\\", "\\" },
        { 50, "`", "`" },
        { 36, QString(QChar(0x21A9)), "\r" },
        { 48, QString(QChar(0x21E5)), "\t" },
        { 49, "Space", " " },
        { 51, QString(QChar(0x232B)), "\b" },
        { 52, "key 52", "" },
        { 53, QString(QChar(0x238B)), QString(QChar(27)) },
        { 76, QString(QChar(0x2324)), QString(QChar(3)) },
        { 117, QString(QChar(0x2326)), QString(QChar(0xF728)) },
        { 122, "F1", QString(QChar(0xF704)) },
        { 120, "F2", QString(QChar(0xF705)) },
        { 111, "F12", QString(QChar(0xF70F)) },
        { 126, QString(QChar(0x2191)), QString(QChar(0xF700)) },
        { 125, QString(QChar(0x2193)), QString(QChar(0xF701)) },
        { 123, QString(QChar(0x2190)), QString(QChar(0xF702)) },
        { 124, QString(QChar(0x2192)), QString(QChar(0xF703)) },
        { 65535, "key 65535", "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyCombo::keyName(c.code), c.name) << c.code;
        EXPECT_EQ(KeyCombo(c.code, 0).keyEquivalent(), c.equivalent) << c.code;
    }
}

TEST(KeyCombo, FunctionKeysFollowTheirCodes)
{
    // The codes are not in numeric order, so their place in this array gives the F number: index 0
    // is code 122, F1 and 0xF704; index 11 is code 111, F12 and 0xF70F.
    const std::uint16_t codes[] = { 122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111 };
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(KeyCombo::keyName(codes[i]), QStringLiteral("F%1").arg(i + 1));
        EXPECT_EQ(KeyCombo(codes[i], 0).keyEquivalent(), QString(QChar(0xF704 + i)));
    }
}
