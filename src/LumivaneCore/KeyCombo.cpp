/*
 * Turns a stored shortcut, a virtual key code plus modifier flags, into the texts shown to the
 * user, into a menu equivalent, and into JSON and back. Two constant tables drive the naming: one
 * gives a code its visible name, the other holds the keys whose equivalent is not simply that name
 * in lower case. The visible texts build on parts(): display() joins it unchanged, words() first
 * replaces the name of a punctuation key. The JSON path keeps the flags exactly as read.
 */
#include "KeyCombo.h"

#include "JSONObjectReader.h"

#include <QHashFunctions>
#include <array>
#include <limits>
#include <utility>

namespace Lumivane {

namespace {

// The names are string literals, so the pointers stay valid for the whole run.
struct NamedKey
{
    std::uint16_t code;
    const char16_t* name;
};

// Letters, digits and punctuation by the US key cap; the rest by their usual symbols.
constexpr std::array namedKeys {
    NamedKey { 0, u"A" },
    NamedKey { 1, u"S" },
    NamedKey { 2, u"D" },
    NamedKey { 3, u"F" },
    NamedKey { 4, u"H" },
    NamedKey { 5, u"G" },
    NamedKey { 6, u"Z" },
    NamedKey { 7, u"X" },
    NamedKey { 8, u"C" },
    NamedKey { 9, u"V" },
    NamedKey { 11, u"B" },
    NamedKey { 12, u"Q" },
    NamedKey { 13, u"W" },
    NamedKey { 14, u"E" },
    NamedKey { 15, u"R" },
    NamedKey { 16, u"Y" },
    NamedKey { 17, u"T" },
    NamedKey { 18, u"1" },
    NamedKey { 19, u"2" },
    NamedKey { 20, u"3" },
    NamedKey { 21, u"4" },
    NamedKey { 22, u"6" },
    NamedKey { 23, u"5" },
    NamedKey { 24, u"=" },
    NamedKey { 25, u"9" },
    NamedKey { 26, u"7" },
    NamedKey { 27, u"-" },
    NamedKey { 28, u"8" },
    NamedKey { 29, u"0" },
    NamedKey { 30, u"]" },
    NamedKey { 31, u"O" },
    NamedKey { 32, u"U" },
    NamedKey { 33, u"[" },
    NamedKey { 34, u"I" },
    NamedKey { 35, u"P" },
    NamedKey { 36, u"\u21A9" }, // Return
    NamedKey { 37, u"L" },
    NamedKey { 38, u"J" },
    NamedKey { 39, u"'" },
    NamedKey { 40, u"K" },
    NamedKey { 41, u";" },
    NamedKey { 42, u"\\" },
    NamedKey { 43, u"," },
    NamedKey { 44, u"/" },
    NamedKey { 45, u"N" },
    NamedKey { 46, u"M" },
    NamedKey { 47, u"." },
    NamedKey { 48, u"\u21E5" }, // Tab
    NamedKey { 49, u"Space" },
    NamedKey { 50, u"`" },
    NamedKey { 51, u"\u232B" }, // Delete (backspace)
    NamedKey { 53, u"\u238B" }, // Escape
    NamedKey { 76, u"\u2324" }, // keypad Enter
    NamedKey { 96, u"F5" },
    NamedKey { 97, u"F6" },
    NamedKey { 98, u"F7" },
    NamedKey { 99, u"F3" },
    NamedKey { 100, u"F8" },
    NamedKey { 101, u"F9" },
    NamedKey { 103, u"F11" },
    NamedKey { 109, u"F10" },
    NamedKey { 111, u"F12" },
    NamedKey { 117, u"\u2326" }, // forward delete
    NamedKey { 118, u"F4" },
    NamedKey { 120, u"F2" },
    NamedKey { 122, u"F1" },
    NamedKey { 123, u"\u2190" },
    NamedKey { 124, u"\u2192" },
    NamedKey { 125, u"\u2193" },
    NamedKey { 126, u"\u2191" },
};

// Keys whose menu equivalent is a control character or a function-key character rather than
// their lowercased name.
constexpr std::array<std::pair<std::uint16_t, char16_t>, 23> specialEquivalents { {
    { 36, u'\r' },
    { 48, u'\t' },
    { 49, u' ' },
    { 51, u'\b' },
    { 53, u'\x1b' },
    { 76, u'\x03' },
    { 122, u'\uF704' },
    { 120, u'\uF705' },
    { 99, u'\uF706' },
    { 118, u'\uF707' },
    { 96, u'\uF708' },
    { 97, u'\uF709' },
    { 98, u'\uF70A' },
    { 100, u'\uF70B' },
    { 101, u'\uF70C' },
    { 109, u'\uF70D' },
    { 103, u'\uF70E' },
    { 111, u'\uF70F' },
    { 117, u'\uF728' },
    { 126, u'\uF700' },
    { 125, u'\uF701' },
    { 123, u'\uF702' },
    { 124, u'\uF703' },
} };

} // namespace

// Falls back to the number, so the result is never empty: code 12 gives "Q", while 10, which the
// table leaves out, gives "key 10".
QString KeyCombo::keyName(std::uint16_t keyCode)
{
    for (const NamedKey& key : namedKeys) {
        if (key.code == keyCode)
            return QString::fromUtf16(key.name);
    }
    return QStringLiteral("key ") + QString::number(keyCode);
}

QStringList KeyCombo::parts() const
{
    QStringList parts;
    // Only the four known bits are tested. A combo decoded with further flags reads the same as
    // one without them, although the two compare unequal.
    if (hasControl())
        parts << QStringLiteral("Ctrl");
    if (hasOption())
        parts << QStringLiteral("Alt");
    if (hasShift())
        parts << QStringLiteral("Shift");
    if (hasCommand())
        parts << QStringLiteral("Super");
    // Appended in every case, so the list is never empty and the key is its last element, which
    // words() relies on.
    parts << keyName(m_keyCode);
    return parts;
}

QString KeyCombo::display() const
{
    return parts().join(QLatin1Char('+'));
}

QString KeyCombo::words() const
{
    static constexpr std::array<std::pair<std::uint16_t, const char16_t*>, 11> punctuation { {
        { 24, u"Equals" },
        { 27, u"Minus" },
        { 30, u"Right Bracket" },
        { 33, u"Left Bracket" },
        { 39, u"Apostrophe" },
        { 41, u"Semicolon" },
        { 42, u"Backslash" },
        { 43, u"Comma" },
        { 44, u"Slash" },
        { 47, u"Period" },
        { 50, u"Backtick" },
    } };
    // With command held and code 43, parts() gives "Super" and ","; the loop turns the last into
    // "Comma" and the result is "Super+Comma". A key outside the table keeps its name.
    QStringList named = parts();
    for (const auto& [code, name] : punctuation) {
        if (code == m_keyCode)
            named.last() = QString::fromUtf16(name);
    }
    return named.join(QLatin1Char('+'));
}

QString KeyCombo::keyEquivalent() const
{
    // Must come before the name is tried: Return's name is a single symbol, which would pass the
    // length test below and be returned in place of the carriage return.
    for (const auto& [code, character] : specialEquivalents) {
        if (code == m_keyCode)
            return QString(QChar(character));
    }
    const QString name = keyName(m_keyCode);
    // Code 0 gives "a". An unlisted code such as 10 is named "key 10", longer than one character,
    // and so gives an empty string.
    return name.size() == 1 ? name.toLower() : QString();
}

QJsonObject KeyCombo::toJson() const
{
    // Decoding accepts only flags that fit a signed 64-bit number and the initialiser masks, so the
    // conversion never changes the value.
    return QJsonObject {
        { QStringLiteral("keyCode"), static_cast<qint64>(m_keyCode) },
        { QStringLiteral("modifiers"), static_cast<qint64>(m_modifiers) },
    };
}

Decoded<KeyCombo> KeyCombo::fromJson(const QJsonValue& value)
{
    // toObject() turns any other type into an empty object, which would hide what was really
    // wrong.
    if (!value.isObject())
        return DecodeError { {}, QStringLiteral("expected an object") };
    JSONObjectReader reader(value.toObject());
    const auto keyCode = reader.required(QStringLiteral("keyCode"), JSONRead::integer<std::uint16_t>);
    const auto modifiers = reader.required(QStringLiteral("modifiers"), JSONRead::integer<std::uint64_t>);
    // The private constructor skips the mask, so unknown flags survive a load and save: 0x100100
    // stays as it is, where the public constructor would leave 0x100000.
    return reader.finish(KeyCombo(Unmasked {}, keyCode, modifiers));
}

size_t qHash(const KeyCombo& combo, size_t seed) noexcept
{
    // Mixes the same two fields that operator== compares, so equal combos hash alike, as hash
    // containers need.
    return qHashMulti(seed, combo.keyCode(), combo.modifiers());
}

} // namespace Lumivane
