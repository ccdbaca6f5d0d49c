#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace Lumivane {

// How key caps are drawn, for the whole application: each key as a cap, or as plain muted text.
// Set once at launch, before any view is shown.
class MenuKeysStyle
{
public:
    enum Style
    {
        Caps,
        Spaced
    };

    // Exactly "caps" or "spaced".
    static std::optional<Style> fromRaw(QStringView raw);
    static QString raw(Style style);

    static Style current();
    static void set(Style style);

    // The key symbols drawn in the symbol font rather than the monospaced letter font.
    static bool isGlyph(QStringView key);
};

} // namespace Lumivane
