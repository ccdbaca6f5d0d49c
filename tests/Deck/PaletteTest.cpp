/*
 * Pins the text-to-colour parser, the light and dark palettes, the accent colours and the fonts,
 * so that a drift in these values fails a test. Palette colours are compared as upper-case RGB
 * text, which leaves alpha out, so translucent ones get a second check with a tolerance. The
 * button colours are held to contrast ratios instead of exact values, in both schemes. Fonts are
 * compared with the platform's own system families, as these differ between machines.
 */
#include "Deck/DeckFonts.h"
#include "Deck/DeckPalette.h"
#include "Deck/HexColor.h"

#include <QFontDatabase>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

struct HexCase
{
    // Becomes the end of the test's name, where googletest allows only letters, digits and
    // underscores and wants each name once.
    const char* name;
    QString text;
    std::optional<QRgb> rgb;
};

class HexColorTest : public testing::TestWithParam<HexCase>
{
};

TEST_P(HexColorTest, ParsesOnlySixDigitsWithOneOptionalNumberSign)
{
    const HexCase& c = GetParam();
    const std::optional<QColor> colour = hexColor(c.text);
    ASSERT_EQ(colour.has_value(), c.rgb.has_value());
    if (colour) {
        // The table's literals leave the alpha byte at zero, so the expected value is rebuilt with
        // 255: 0x44C443 becomes 0xFF44C443.
        EXPECT_EQ(colour->rgba(), qRgba(qRed(*c.rgb), qGreen(*c.rgb), qBlue(*c.rgb), 255));
        EXPECT_EQ(colour->spec(), QColor::Rgb);
    }
}

// Spaces and tabs around the text are dropped, but a line break is not, and nothing may stand
// between the sign and the digits. The last two rows end in digits outside ASCII: they have the
// right length of six and would slip through a check that accepts every Unicode digit.
INSTANTIATE_TEST_SUITE_P(Table, HexColorTest,
    testing::Values(HexCase { "withSign", "#44C443", 0x44C443 },
        HexCase { "withoutSign", "44C443", 0x44C443 }, HexCase { "lowerCase", "#44c443", 0x44C443 },
        HexCase { "spacesAround", "  #44C443 ", 0x44C443 }, HexCase { "tabsAround", "\t44C443\t", 0x44C443 },
        HexCase { "spacesAndTabsAround", " \t#a247ba \t", 0xA247BA },
        HexCase { "black", "#000000", 0x000000 }, HexCase { "white", "#ffffff", 0xFFFFFF },
        HexCase { "threeDigits", "#4C4", std::nullopt }, HexCase { "fiveDigits", "#44C44", std::nullopt },
        HexCase { "sevenDigits", "#44C4430", std::nullopt }, HexCase { "twoSigns", "##44C443", std::nullopt },
        HexCase { "letterOutsideHex", "#44C44G", std::nullopt }, HexCase { "empty", "", std::nullopt },
        HexCase { "onlySign", "#", std::nullopt }, HexCase { "lineBreakAfter", "#44C443\n", std::nullopt },
        HexCase { "lineBreakBefore", "\n44C443", std::nullopt },
        HexCase { "spaceInside", "#44 C443", std::nullopt }, HexCase { "colourName", "orange", std::nullopt },
        HexCase { "signAfterSpace", " # 44C443", std::nullopt },
        HexCase { "plusSign", "+44C443", std::nullopt },
        HexCase { "fullWidthDigit", QString::fromUtf8("#44C44\xEF\xBC\x93"), std::nullopt },
        HexCase { "arabicIndicDigit", QStringLiteral("#44C44\u0663"), std::nullopt }),
    [](const testing::TestParamInfo<HexCase>& info) { return std::string(info.param.name); });

// Drops the alpha, so a translucent colour reads like its opaque twin and needs its alpha checked
// apart. Qt writes the digits in lower case, hence the upper-casing.
QString hexOf(const QColor& colour)
{
    return colour.name(QColor::HexRgb).toUpper();
}

TEST(DeckPaletteTest, SchemeChoosesThePalette)
{
    // Compares addresses: each scheme must hand out the one shared palette, not an equal copy.
    EXPECT_EQ(&DeckPalette::forScheme(true), &DeckPalette::dark());
    EXPECT_EQ(&DeckPalette::forScheme(false), &DeckPalette::light());
}

TEST(DeckPaletteTest, LightPaletteValues)
{
    const DeckPalette& p = DeckPalette::light();
    EXPECT_EQ(hexOf(p.bezel), "#D7D7D3");
    EXPECT_EQ(hexOf(p.sheet), "#E4E4E0");
    EXPECT_EQ(hexOf(p.well), "#C6C6C2");
    EXPECT_EQ(hexOf(p.ink), "#15161A");
    EXPECT_EQ(hexOf(p.muted), "#55575C");
    EXPECT_EQ(hexOf(p.placeholder), "#4A4C51");
    // Only the hairline is translucent; warn and the card outline are opaque ink.
    EXPECT_EQ(hexOf(p.hairline), "#15161A");
    // An alpha rounded to 8 bits is off by at most half a step, 1/510 or about 0.00196, which
    // 0.002 just admits.
    EXPECT_NEAR(p.hairline.alphaF(), 0.16, 0.002);
    EXPECT_EQ(p.warn, p.ink);
    EXPECT_EQ(p.cardBorder, p.ink);
    for (const QColor& c : { p.bezel, p.sheet, p.well, p.ink, p.muted, p.warn, p.cardBorder, p.placeholder })
        EXPECT_EQ(c.alpha(), 255);
}

TEST(DeckPaletteTest, DarkPaletteValues)
{
    const DeckPalette& p = DeckPalette::dark();
    EXPECT_EQ(hexOf(p.bezel), "#232427");
    EXPECT_EQ(hexOf(p.sheet), "#2C2E31");
    EXPECT_EQ(hexOf(p.well), "#1B1C1F");
    EXPECT_EQ(hexOf(p.ink), "#E9E9E5");
    EXPECT_EQ(hexOf(p.muted), "#A2A4A1");
    EXPECT_EQ(hexOf(p.placeholder), "#A2A4A1");
    EXPECT_EQ(p.warn, p.ink);
    EXPECT_EQ(hexOf(p.hairline), "#E9E9E5");
    EXPECT_NEAR(p.hairline.alphaF(), 0.18, 0.002);
    EXPECT_EQ(hexOf(p.cardBorder), "#E9E9E5");
    EXPECT_NEAR(p.cardBorder.alphaF(), 0.42, 0.002);
}

// WCAG's contrast ratio of two opaque colours.
double contrastRatio(const QColor& a, const QColor& b)
{
    // Relative luminance: each channel is made linear first, then weighted. The weights add up to
    // 1, so white gives 1 and black 0.
    const auto luminance = [](const QColor& c) {
        const auto channel
            = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Lighter over darker, so the order of the arguments does not matter and the result is at
    // least 1. The 0.05 keeps black from dividing by zero: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(DeckPaletteTest, APrimaryButtonLeadsOnItsCardInEitherScheme)
{
    // A secondary button is the ink's outline on the card; the primary one is to stand out at least as
    // much, and its label to read on its fill.
    for (const bool dark : { false, true }) {
        const DeckPalette& p = DeckPalette::forScheme(dark);
        for (const QColor& surface : { p.sheet, p.bezel }) {
            EXPECT_GE(contrastRatio(p.primary, surface), 3.0) << "dark " << dark;
            // Nine tenths of the ink's contrast is enough: where the ink reached 10, the primary
            // fill would need 9. The fixed 3.0 above still holds when the ink itself is weak.
            EXPECT_GE(contrastRatio(p.primary, surface), contrastRatio(p.ink, surface) * 0.9)
                << "dark " << dark;
        }
        EXPECT_GE(contrastRatio(p.onPrimary, p.primary), 7.0) << "dark " << dark;
    }
}

TEST(DeckPaletteTest, FixedAndAccentColours)
{
    EXPECT_EQ(hexOf(DeckPalette::screen()), "#0A0C0B");
    EXPECT_EQ(hexOf(DeckPalette::live()), "#EEF1EC");
    EXPECT_EQ(hexOf(DeckPalette::liveDim()), "#8E948E");
    EXPECT_EQ(hexOf(DeckPalette::railFoot()), "#F2F2EE");
    EXPECT_NEAR(DeckPalette::railFoot().alphaF(), 0.6, 0.002);

    EXPECT_EQ(hexOf(DeckSix::green()), "#44C443");
    EXPECT_EQ(hexOf(DeckSix::yellow()), "#FEC213");
    EXPECT_EQ(hexOf(DeckSix::orange()), "#FA8B10");
    EXPECT_EQ(hexOf(DeckSix::purple()), "#A247BA");
    EXPECT_EQ(hexOf(DeckSix::blue()), "#008BEE");
    EXPECT_EQ(DeckSix::brightness(), DeckSix::orange());
    EXPECT_EQ(DeckSix::contrast(), DeckSix::purple());
    EXPECT_EQ(DeckSix::volume(), DeckSix::blue());
}

TEST(DeckFontsTest, SizesWeightsAndDesigns)
{
    struct Case
    {
        QFont font;
        qreal pixels;
        QFont::Weight weight;
        bool monospaced;
    };
    const Case cases[] = {
        { DeckFonts::kicker(), 10.5, QFont::Bold, true },
        { DeckFonts::numeral(), 11, QFont::DemiBold, true },
        { DeckFonts::body(), 12.5, QFont::Normal, false },
        { DeckFonts::bodyMedium(), 12.5, QFont::Medium, false },
        { DeckFonts::caption(), 11.5, QFont::Normal, false },
        { DeckFonts::mono(), 11.5, QFont::Normal, true },
        { DeckFonts::monoSmall(), 10.5, QFont::Normal, true },
    };
    const QString fixedFamily = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    const QString generalFamily = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font.toString().toStdString());
        // Points to pixels at 96 per inch: 7.875 points * 96 / 72 = 10.5. A font sized in pixels
        // reports -1 points and fails here.
        EXPECT_DOUBLE_EQ(c.font.pointSizeF() * 96 / 72, c.pixels);
        EXPECT_EQ(c.font.weight(), c.weight);
        EXPECT_EQ(c.font.family(), c.monospaced ? fixedFamily : generalFamily);
    }
}

TEST(DeckFontsTest, CapitalsAreUpperCasedAndTracked)
{
    const QFont font = DeckFonts::capitals(DeckFonts::kicker(), 1.5);
    EXPECT_EQ(font.capitalization(), QFont::AllUppercase);
    // Absolute spacing adds 1.5 pixels between letters; the other type would read the number as a
    // percentage.
    EXPECT_EQ(font.letterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_DOUBLE_EQ(font.letterSpacing(), 1.5);
    EXPECT_EQ(DeckFonts::paneTitle().stretch(), int(QFont::Condensed));
}

} // namespace
