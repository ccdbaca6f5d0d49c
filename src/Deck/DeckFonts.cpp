/*
 * Builds the fonts from the desktop's own general or fixed-pitch family, so only size, weight and
 * a few style settings are chosen here. The named fonts go through system(), which turns pixels
 * into points; paneTitle() adds capitals() and a stretch on top.
 */
#include "DeckFonts.h"

#include <QFontDatabase>

namespace Lumivane::DeckFonts {

namespace {

// Qt's point sizes follow the screen's logical DPI, whose baseline is 96 per inch; the design's
// sizes are device-independent pixels.
constexpr qreal pointsPerPixel = 72.0 / 96.0;

} // namespace

QFont system(qreal size, QFont::Weight weight, bool monospaced)
{
    QFont font
        = QFontDatabase::systemFont(monospaced ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
    // 12.5 pixels become 12.5 * 0.75 = 9.375 points. The floating-point setter keeps that
    // fraction, which an integer size would lose.
    font.setPointSizeF(size * pointsPerPixel);
    font.setWeight(weight);
    if (monospaced)
        font.setStyleHint(QFont::Monospace);
    return font;
}

QFont capitals(QFont font, qreal tracking)
{
    font.setCapitalization(QFont::AllUppercase);
    // Absolute spacing adds the tracking as a fixed distance per letter; the percentage mode would
    // scale with each letter's width.
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

QFont kicker()
{
    return system(10.5, QFont::Bold, true);
}

QFont numeral()
{
    return system(11, QFont::DemiBold, true);
}

QFont body()
{
    return system(12.5);
}

QFont bodyMedium()
{
    return system(12.5, QFont::Medium);
}

QFont caption()
{
    return system(11.5);
}

QFont mono()
{
    return system(11.5, QFont::Normal, true);
}

QFont monoSmall()
{
    return system(10.5, QFont::Normal, true);
}

QFont paneTitle()
{
    QFont font = capitals(system(27, QFont::Bold), 0.8);
    font.setStretch(QFont::Condensed);
    return font;
}

} // namespace Lumivane::DeckFonts
