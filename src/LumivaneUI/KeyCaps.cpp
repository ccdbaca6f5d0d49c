/*
 * Converts the key cap style to and from its word, picks it out of the command line, and holds the
 * one value that style() and setStyle() share. Nothing here applies a parsed style: the caller
 * passes the result of styleFromArguments() to setStyle().
 */
#include "KeyCaps.h"

#include "LumivaneCore/KeyCombo.h"

#include <QSet>

namespace Lumivane::KeyCaps {

QString rawValue(Style style)
{
    switch (style) {
    case Style::caps:
        return QStringLiteral("caps");
    case Style::spaced:
        return QStringLiteral("spaced");
    }
    // A new Style needs its own case above, since reaching this point is undefined behaviour.
    Q_UNREACHABLE();
}

std::optional<Style> styleFromRawValue(const QString& rawValue)
{
    if (rawValue == u"caps")
        return Style::caps;
    if (rawValue == u"spaced")
        return Style::spaced;
    return std::nullopt;
}

std::optional<Style> styleFromArguments(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--menu-keys"));
    // The flag may come last with no word after it: in a list of two with the flag at 1, at + 1 is
    // 2, which equals the size, so nothing is selected.
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return styleFromRawValue(arguments.at(at + 1));
}

namespace {

Style& currentStyle()
{
    static Style style = Style::caps;
    return style;
}

} // namespace

Style style()
{
    return currentStyle();
}

void setStyle(Style style)
{
    // No signal goes out, so whatever has already read the style keeps the old one.
    currentStyle() = style;
}

bool isGlyph(const QString& key)
{
    // The whole text must match one entry, so a key name spelled out, or two symbols together, is
    // not a glyph.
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
    return glyphs.contains(key);
}

QStringList keys(const KeyCombo& combo)
{
    return combo.parts();
}

} // namespace Lumivane::KeyCaps
