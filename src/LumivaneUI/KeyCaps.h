#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace Lumivane {

class KeyCombo;

// The key texts that a strip of key caps draws, and how it draws them.
namespace KeyCaps {

enum class Style
{
    // Each key as a cap.
    caps,
    // Each key as plain muted text.
    spaced,
};

QString rawValue(Style style);
// Exactly "caps" or "spaced".
std::optional<Style> styleFromRawValue(const QString& rawValue);
// The style that "--menu-keys" followed by a word selects; nothing leaves the style as it is.
std::optional<Style> styleFromArguments(const QStringList& arguments);

// How every strip in the application draws its keys: caps until the launch sets it from the arguments,
// before any view is shown. Main thread only.
Style style();
void setStyle(Style style);

// Key symbols drawn in the symbol font rather than the monospaced letter font.
bool isGlyph(const QString& key);

// The texts of a shortcut's caps: the held modifiers' names, then the key's.
QStringList keys(const KeyCombo& combo);

} // namespace KeyCaps

} // namespace Lumivane
