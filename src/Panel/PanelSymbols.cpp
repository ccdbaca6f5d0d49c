/*
 * Maps a symbol name to text through one fixed hash table. The table is filled at the first call
 * and only read after that, so later calls cost a lookup and a copy of an implicitly shared
 * string.
 */
#include "PanelSymbols.h"

#include <QHash>

namespace Lumivane::PanelSymbols {

// The name must equal a key in full, case included. A longer name is not cut back to a shorter
// one, which is why sun.max.trianglebadge.exclamationmark has its own entry beside sun.max.
// Several names share a character, as tv does with display and sunrise with sun.max, so a glyph
// does not lead back to its name. Of a key entered twice, the later character would win.
QString glyph(const QString& symbol)
{
    // Characters that DejaVu Sans, the fallback of every desktop, draws.
    static const QHash<QString, QString> table {
        { QStringLiteral("sun.max"), QStringLiteral("☀") },
        { QStringLiteral("sun.min"), QStringLiteral("☼") },
        { QStringLiteral("sun.max.trianglebadge.exclamationmark"), QStringLiteral("☀") },
        { QStringLiteral("circle.righthalf.filled"), QStringLiteral("◑") },
        { QStringLiteral("circle.lefthalf.filled"), QStringLiteral("◐") },
        { QStringLiteral("display"), QStringLiteral("▭") },
        { QStringLiteral("laptopcomputer"), QStringLiteral("⌨") },
        { QStringLiteral("display.trianglebadge.exclamationmark"), QStringLiteral("▭") },
        { QStringLiteral("exclamationmark.triangle"), QStringLiteral("⚠") },
        { QStringLiteral("arrow.down.circle.fill"), QStringLiteral("⬇") },
        { QStringLiteral("info.circle"), QStringLiteral("ℹ") },
        { QStringLiteral("gearshape"), QStringLiteral("⚙") },
        { QStringLiteral("arrow.clockwise"), QStringLiteral("↻") },
        { QStringLiteral("hand.wave"), QStringLiteral("☺") },
        { QStringLiteral("list.bullet.rectangle"), QStringLiteral("☰") },
        { QStringLiteral("exclamationmark.bubble"), QStringLiteral("✉") },
        { QStringLiteral("globe"), QStringLiteral("◍") },
        { QStringLiteral("power"), QStringLiteral("⌽") },
        { QStringLiteral("chevron.right"), QStringLiteral("›") },
        { QStringLiteral("arrow.up.right"), QStringLiteral("↗") },
        { QStringLiteral("questionmark.circle"), QStringLiteral("?") },
        { QStringLiteral("rectangle.connected.to.line.below"), QStringLiteral("⇄") },
        { QStringLiteral("moon"), QStringLiteral("☾") },
        { QStringLiteral("moon.stars"), QStringLiteral("☾") },
        { QStringLiteral("sunrise"), QStringLiteral("☀") },
        { QStringLiteral("sunset"), QStringLiteral("☼") },
        { QStringLiteral("sparkles"), QStringLiteral("✦") },
        { QStringLiteral("star"), QStringLiteral("★") },
        { QStringLiteral("film"), QStringLiteral("▦") },
        { QStringLiteral("gamecontroller"), QStringLiteral("✚") },
        { QStringLiteral("book"), QStringLiteral("▤") },
        { QStringLiteral("cup.and.saucer"), QStringLiteral("☕") },
        { QStringLiteral("sun.haze"), QStringLiteral("☁") },
        { QStringLiteral("briefcase"), QStringLiteral("▣") },
        { QStringLiteral("headphones"), QStringLiteral("♫") },
        { QStringLiteral("tv"), QStringLiteral("▭") },
        { QStringLiteral("cable.connector"), QStringLiteral("⇄") },
        { QStringLiteral("rectangle.on.rectangle"), QStringLiteral("❐") },
        { QStringLiteral("speaker.wave.2"), QStringLiteral("♪") },
    };
    // A name outside the table gives a default-built string, for which isEmpty() is true: moon
    // gives a crescent, moon.full gives nothing.
    return table.value(symbol);
}

} // namespace Lumivane::PanelSymbols
