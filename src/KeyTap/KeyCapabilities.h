#pragma once

#include <bitset>
#include <cstdint>
#include <linux/input-event-codes.h>

namespace Lumivane {

// What an input device can send, in the kernel's terms: event types, keys, relative axes and
// miscellaneous codes. Used to choose the keyboards to tap and to make a pass-through keyboard that can
// send everything they send.
struct KeyCapabilities
{
    std::bitset<EV_CNT> types;
    std::bitset<KEY_CNT> keys;
    std::bitset<REL_CNT> relative;
    std::bitset<MSC_CNT> misc;

    bool hasKey(int key) const { return key >= 0 && key < KEY_CNT && keys.test(std::size_t(key)); }

    // Carries at least one of the keys the tap can take.
    bool hasMediaKeys() const;
    // Types letters, as a keyboard for text does (Q to P, A to L).
    bool hasLetterKeys() const;
    // Holds a modifier key (Alt, Shift, Control or Super): a keyboard whose modifiers count for a press.
    bool hasModifierKeys() const;

    // Everything `other` can send, this one can send too, so a copy of other's events loses nothing.
    // Only what a keyboard sends can be passed on: absolute axes, switches and the like cannot.
    bool covers(const KeyCapabilities& other) const;

    KeyCapabilities& operator|=(const KeyCapabilities& other);

    // A full keyboard: every key code below the buttons and the extended keys above them, with scan codes.
    static KeyCapabilities keyboard();
    // A device with the given keys and scan codes; for tests and the simulated backend.
    static KeyCapabilities withKeys(std::initializer_list<int> keys);
};

} // namespace Lumivane
