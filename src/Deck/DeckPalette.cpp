/*
 * Holds the colour values for the light and dark schemes and the colours shared by both. Each
 * table or colour is built from hex text on its first use and kept for the life of the program.
 * The two palettes take their primary pair from screen() and live(), so a change to either of
 * those reaches both schemes.
 */
#include "DeckPalette.h"

#include "HexColor.h"

namespace Lumivane {

namespace {

// Every colour here is a literal of ours, so the parser cannot refuse it.
QColor hex(const char* text, qreal opacity = 1.0)
{
    QColor colour = *hexColor(QString::fromLatin1(text));
    colour.setAlphaF(float(opacity));
    return colour;
}

} // namespace

const DeckPalette& DeckPalette::light()
{
    // Designated initialisers must follow the order in which the header declares the members.
    // Being local to the function, the table is built on first call and does not depend on the
    // start-up order of other files.
    static const DeckPalette palette {
        .bezel = hex("#D7D7D3"),
        .sheet = hex("#E4E4E0"),
        .well = hex("#C6C6C2"),
        .ink = hex("#15161A"),
        .muted = hex("#55575C"),
        .hairline = hex("#15161A", 0.16),
        .warn = hex("#15161A"),
        .cardBorder = hex("#15161A"),
        .placeholder = hex("#4A4C51"),
        .primary = screen(),
        .onPrimary = live(),
    };
    return palette;
}

const DeckPalette& DeckPalette::dark()
{
    // The primary pair is the light table's turned round: live() is the fill here and screen() the
    // label.
    static const DeckPalette palette {
        .bezel = hex("#232427"),
        .sheet = hex("#2C2E31"),
        .well = hex("#1B1C1F"),
        .ink = hex("#E9E9E5"),
        .muted = hex("#A2A4A1"),
        .hairline = hex("#E9E9E5", 0.18),
        .warn = hex("#E9E9E5"),
        .cardBorder = hex("#E9E9E5", 0.42),
        .placeholder = hex("#A2A4A1"),
        .primary = live(),
        .onPrimary = screen(),
    };
    return palette;
}

const DeckPalette& DeckPalette::forScheme(bool dark)
{
    // The parameter hides the static function of the same name, so dark() needs its class name
    // here while light() does not.
    return dark ? DeckPalette::dark() : light();
}

QColor DeckPalette::screen()
{
    static const QColor colour = hex("#0A0C0B");
    return colour;
}

QColor DeckPalette::live()
{
    static const QColor colour = hex("#EEF1EC");
    return colour;
}

QColor DeckPalette::liveDim()
{
    static const QColor colour = hex("#8E948E");
    return colour;
}

QColor DeckPalette::railFoot()
{
    // At an opacity of 0.6 the result depends on what is drawn beneath it.
    static const QColor colour = hex("#F2F2EE", 0.6);
    return colour;
}

QColor DeckSix::green()
{
    static const QColor colour = hex("#44C443");
    return colour;
}

QColor DeckSix::yellow()
{
    static const QColor colour = hex("#FEC213");
    return colour;
}

// The brightness colour returns this value, so changing it changes both.
QColor DeckSix::orange()
{
    static const QColor colour = hex("#FA8B10");
    return colour;
}

// Also the contrast colour.
QColor DeckSix::purple()
{
    static const QColor colour = hex("#A247BA");
    return colour;
}

// Also the volume colour.
QColor DeckSix::blue()
{
    static const QColor colour = hex("#008BEE");
    return colour;
}

} // namespace Lumivane
