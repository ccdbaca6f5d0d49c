/*
 * Checks how shortcuts are drawn as key caps: reading a style from its text name or the command
 * line, telling single-symbol keys from words, and splitting a combo into labels. The current
 * style is shared static state, so the last test has to leave it as it found it.
 */
#include "LumivaneUI/KeyCaps.h"

#include "LumivaneCore/KeyCombo.h"

#include <gtest/gtest.h>

using namespace Lumivane;

TEST(KeyCapsTest, StyleParsing)
{
    using Style = KeyCaps::Style;
    EXPECT_EQ(KeyCaps::styleFromRawValue("caps"), Style::caps);
    EXPECT_EQ(KeyCaps::styleFromRawValue("spaced"), Style::spaced);
    // Matching is exact: other case, a leading space or empty text gives no style instead of a
    // default.
    for (const char* other : { "Caps", "SPACED", "", " caps", "plain" })
        EXPECT_EQ(KeyCaps::styleFromRawValue(other), std::nullopt) << other;
    EXPECT_EQ(KeyCaps::rawValue(Style::spaced), "spaced");

    // The value is the argument after the flag, so a flag in last place yields nothing.
    const QList<std::pair<QStringList, std::optional<Style>>> arguments {
        { { "lumivane", "--menu-keys", "spaced" }, Style::spaced },
        { { "lumivane", "--menu-keys", "caps" }, Style::caps },
        { { "lumivane", "--menu-keys", "fancy" }, std::nullopt },
        { { "lumivane", "--menu-keys" }, std::nullopt },
        { { "lumivane" }, std::nullopt },
    };
    for (const auto& [args, style] : arguments)
        EXPECT_EQ(KeyCaps::styleFromArguments(args), style) << args.join(' ').toStdString();
}

TEST(KeyCapsTest, Glyphs)
{
    for (const char16_t* glyph :
        { u"\u2303", u"\u2325", u"\u21E7", u"\u2318", u"\u21EA", u"\u23CE", u"\u21A9", u"\u232B", u"\u2326",
            u"\u238B", u"\u21E5", u"\u2190", u"\u2192", u"\u2191", u"\u2193" })
        EXPECT_TRUE(KeyCaps::isGlyph(QString::fromUtf16(glyph)));
    // A glyph is exactly one symbol, so two in a row and empty text both fail.
    for (const char* key : { "A", "1", "Ctrl", "Super", "F5", "Space", "", "\u2318\u2318" })
        EXPECT_FALSE(KeyCaps::isGlyph(QString::fromUtf8(key))) << key;
}

TEST(KeyCapsTest, KeysAreTheShortcutsParts)
{
    EXPECT_EQ(KeyCaps::keys(KeyCombo(2, KeyCombo::control | KeyCombo::option | KeyCombo::command)),
        (QStringList { "Ctrl", "Alt", "Super", "D" }));
    EXPECT_EQ(
        KeyCaps::keys(KeyCombo(126, KeyCombo::shift)), (QStringList { "Shift", QStringLiteral("\u2191") }));
}

TEST(KeyCapsTest, StyleIsCapsUntilSet)
{
    EXPECT_EQ(KeyCaps::style(), KeyCaps::Style::caps);
    KeyCaps::setStyle(KeyCaps::Style::spaced);
    EXPECT_EQ(KeyCaps::style(), KeyCaps::Style::spaced);
    // Put back the default, or a repeated run in the same process would fail the first check
    // above.
    KeyCaps::setStyle(KeyCaps::Style::caps);
}
