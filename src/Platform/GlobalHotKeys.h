#pragma once

#include "MediaKey.h"

#include <QMetaType>
#include <QObject>
#include <cstdint>

namespace Lumivane {

// A hot key's name within the process: the signature of its owner (a four-character code) and its
// number. Two owners may use the same number; only the pair names one hot key.
struct HotKeyID
{
    std::uint32_t signature = 0;
    std::uint32_t id = 0;

    friend constexpr bool operator==(const HotKeyID&, const HotKeyID&) = default;

    static constexpr std::uint32_t fourCharCode(const char (&code)[5])
    {
        return std::uint32_t(std::uint8_t(code[0])) << 24 | std::uint32_t(std::uint8_t(code[1])) << 16
            | std::uint32_t(std::uint8_t(code[2])) << 8 | std::uint32_t(std::uint8_t(code[3]));
    }
};

// System-wide keyboard shortcuts: a key combination that reaches this application whichever window has
// the keyboard. Used on the thread that made it.
class GlobalHotKeys : public QObject
{
    Q_OBJECT

public:
    enum class Registration
    {
        registered,
        // Another application or the desktop holds the combination.
        taken,
        // The session offers no global shortcuts to applications (a Wayland session, no X server).
        unavailable,
        // No key of the keyboard types that key symbol.
        noSuchKey,
    };

    using QObject::QObject;

    // Whether hot keys can be had at all in this session.
    virtual bool isAvailable() = 0;
    // Takes the combination of `keysym` (an X key symbol) and `modifiers` for `id`; the Caps Lock and
    // Num Lock states never matter. A second registration of the same id replaces the first.
    virtual Registration registerHotKey(HotKeyID id, std::uint32_t keysym, KeyModifiers modifiers) = 0;
    // Gives the combination back; nothing when the id holds none.
    virtual void unregisterHotKey(HotKeyID id) = 0;

Q_SIGNALS:
    void pressed(Lumivane::HotKeyID id);
};

} // namespace Lumivane

Q_DECLARE_METATYPE(Lumivane::HotKeyID)
