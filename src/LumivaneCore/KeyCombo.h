#pragma once

#include "Decoded.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace Lumivane {

// A keyboard shortcut as it is stored and shown: one key by its virtual key code (the key's position,
// not its character) and the modifier flags held with it. Codes and flags are kept in the stored form
// unchanged, so that saved files read back identically; turning them into X11 keys is the hot-key
// layer's business.
class KeyCombo
{
public:
    static constexpr std::uint64_t shift = 0x20000;
    static constexpr std::uint64_t control = 0x40000;
    static constexpr std::uint64_t option = 0x80000;
    static constexpr std::uint64_t command = 0x100000;
    static constexpr std::uint64_t modifierMask = shift | control | option | command;

    // Keeps only the four modifier bits, so that a recorded combo carries no lock or device bits.
    constexpr KeyCombo(std::uint16_t keyCode, std::uint64_t modifiers)
        : m_keyCode(keyCode)
        , m_modifiers(modifiers & modifierMask)
    { }

    constexpr std::uint16_t keyCode() const { return m_keyCode; }
    constexpr std::uint64_t modifiers() const { return m_modifiers; }

    constexpr bool hasShift() const { return (m_modifiers & shift) != 0; }
    constexpr bool hasControl() const { return (m_modifiers & control) != 0; }
    constexpr bool hasOption() const { return (m_modifiers & option) != 0; }
    constexpr bool hasCommand() const { return (m_modifiers & command) != 0; }

    // The name of a key as the views write it: the US key cap, a symbol or "key <code>".
    static QString keyName(std::uint16_t keyCode);

    // The held modifiers as "Ctrl", "Alt", "Shift", "Super", always in that order, then the key's name.
    QStringList parts() const;
    // The parts joined with "+", as in "Ctrl+Alt+Super+D".
    QString display() const;
    // The same in a sentence: a punctuation key by its name, as in "Ctrl+Comma", since "Ctrl+," reads as
    // a key left out.
    QString words() const;
    // The key as a one-character menu key equivalent, or empty.
    QString keyEquivalent() const;

    // JSON: {"keyCode": 0...65535, "modifiers": non-negative}; both required, the flags kept unmasked.
    QJsonObject toJson() const;
    static Decoded<KeyCombo> fromJson(const QJsonValue& value);

    friend constexpr bool operator==(const KeyCombo&, const KeyCombo&) = default;

private:
    struct Unmasked
    {
    };
    constexpr KeyCombo(Unmasked, std::uint16_t keyCode, std::uint64_t modifiers)
        : m_keyCode(keyCode)
        , m_modifiers(modifiers)
    { }

    std::uint16_t m_keyCode;
    std::uint64_t m_modifiers;
};

size_t qHash(const KeyCombo& combo, size_t seed = 0) noexcept;

} // namespace Lumivane

template<>
struct std::hash<Lumivane::KeyCombo>
{
    size_t operator()(const Lumivane::KeyCombo& combo) const noexcept { return Lumivane::qHash(combo); }
};
