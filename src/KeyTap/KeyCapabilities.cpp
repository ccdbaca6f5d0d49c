/*
 * Answers what a device can send by testing and combining bit sets. The key tests decide whether a
 * device is held, watched or ignored, and covers() is asked before one is held. The set from
 * keyboard() is where the pass-through keyboard starts, widened with |= by what the devices to
 * hold send.
 */
#include "KeyCapabilities.h"

#include <array>

namespace Lumivane {

namespace {

constexpr std::array mediaKeys { KEY_BRIGHTNESSUP, KEY_BRIGHTNESSDOWN, KEY_VOLUMEUP, KEY_VOLUMEDOWN,
    KEY_MUTE };
constexpr std::array modifierKeys { KEY_LEFTALT, KEY_RIGHTALT, KEY_LEFTSHIFT, KEY_RIGHTSHIFT, KEY_LEFTCTRL,
    KEY_RIGHTCTRL, KEY_LEFTMETA, KEY_RIGHTMETA };

// Buttons make a device a pointer or a game pad for the desktop; the pass-through keyboard has none.
constexpr bool isButton(int code)
{
    // KEY_OK is the first code after the button block, so it stays a key; the second range
    // includes its last code.
    return (code >= BTN_MISC && code < KEY_OK) || (code >= BTN_TRIGGER_HAPPY && code <= BTN_TRIGGER_HAPPY40);
}

} // namespace

bool KeyCapabilities::hasMediaKeys() const
{
    for (const int key : mediaKeys) {
        if (hasKey(key))
            return true;
    }
    return false;
}

bool KeyCapabilities::hasLetterKeys() const
{
    // Each letter row has consecutive codes, Q to P being 16 to 25, so one missing code is enough
    // to answer no.
    for (int key = KEY_Q; key <= KEY_P; ++key) {
        if (!hasKey(key))
            return false;
    }
    for (int key = KEY_A; key <= KEY_L; ++key) {
        if (!hasKey(key))
            return false;
    }
    return true;
}

bool KeyCapabilities::hasModifierKeys() const
{
    for (const int key : modifierKeys) {
        if (hasKey(key))
            return true;
    }
    return false;
}

bool KeyCapabilities::covers(const KeyCapabilities& other) const
{
    std::bitset<EV_CNT> passable;
    for (const int type : { EV_SYN, EV_KEY, EV_REL, EV_MSC, EV_LED, EV_REP })
        passable.set(std::size_t(type));
    // Types are held against this fixed list, not against this object's own types: a device with
    // EV_ABS fails here even if all its keys match.
    if ((other.types & ~passable).any())
        return false;
    return (other.keys & ~keys).none() && (other.relative & ~relative).none() && (other.misc & ~misc).none();
}

KeyCapabilities& KeyCapabilities::operator|=(const KeyCapabilities& other)
{
    types |= other.types;
    keys |= other.keys;
    relative |= other.relative;
    misc |= other.misc;
    return *this;
}

KeyCapabilities KeyCapabilities::keyboard()
{
    KeyCapabilities capabilities;
    capabilities.types.set(EV_SYN).set(EV_KEY).set(EV_MSC);
    for (int code = KEY_ESC; code <= KEY_MAX; ++code) {
        if (!isButton(code))
            capabilities.keys.set(std::size_t(code));
    }
    capabilities.misc.set(MSC_SCAN);
    return capabilities;
}

KeyCapabilities KeyCapabilities::withKeys(std::initializer_list<int> keys)
{
    KeyCapabilities capabilities;
    capabilities.types.set(EV_SYN).set(EV_KEY).set(EV_MSC);
    capabilities.misc.set(MSC_SCAN);
    // bitset::set throws std::out_of_range for a code outside 0 to KEY_MAX.
    for (const int key : keys)
        capabilities.keys.set(std::size_t(key));
    return capabilities;
}

} // namespace Lumivane
