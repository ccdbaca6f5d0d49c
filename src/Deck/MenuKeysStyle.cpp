/*
 * Keeps one style for the whole process in an atomic, Caps until set() stores another, and turns
 * styles into their text form and back. The glyph test stands apart and does not depend on the
 * style.
 */
#include "MenuKeysStyle.h"

#include <QSet>
#include <atomic>

namespace Lumivane {

namespace {

std::atomic<MenuKeysStyle::Style> currentStyle { MenuKeysStyle::Caps };

} // namespace

std::optional<MenuKeysStyle::Style> MenuKeysStyle::fromRaw(QStringView raw)
{
    if (raw == u"caps")
        return Caps;
    if (raw == u"spaced")
        return Spaced;
    // Case and spaces count, so "Caps" gives no style and the caller decides what to use instead.
    return std::nullopt;
}

QString MenuKeysStyle::raw(Style style)
{
    return style == Spaced ? QStringLiteral("spaced") : QStringLiteral("caps");
}

MenuKeysStyle::Style MenuKeysStyle::current()
{
    return currentStyle.load();
}

void MenuKeysStyle::set(Style style)
{
    currentStyle.store(style);
}

bool MenuKeysStyle::isGlyph(QStringView key)
{
    // Built on the first call, then only read. The key must match as a whole: the Command sign
    // alone is found, the sign followed by a letter is not.
    static const QSet<QString> glyphs {
        QStringLiteral("\u2303"), // Control
        QStringLiteral("\u2325"), // Option
        QStringLiteral("\u21E7"), // Shift
        QStringLiteral("\u2318"), // Command
        QStringLiteral("\u21EA"), // Caps Lock
        QStringLiteral("\u23CE"), // Return
        QStringLiteral("\u21A9"), // Return
        QStringLiteral("\u232B"), // Delete
        QStringLiteral("\u2326"), // Forward Delete
        QStringLiteral("\u238B"), // Escape
        QStringLiteral("\u21E5"), // Tab
        QStringLiteral("\u2190"), // Left Arrow
        QStringLiteral("\u2192"), // Right Arrow
        QStringLiteral("\u2191"), // Up Arrow
        QStringLiteral("\u2193"), // Down Arrow
    };
    return glyphs.contains(key.toString());
}

} // namespace Lumivane
