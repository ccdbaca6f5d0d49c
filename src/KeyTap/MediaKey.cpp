/*
 * Translates between kernel key events and the media keys, in both directions and without keeping
 * state. decode() narrows an event by type, then code, then value, and gives nothing as soon as
 * one does not fit. code() maps back with the same pairs, so the two switches must be kept in
 * step.
 */
#include "MediaKey.h"

#include <linux/input-event-codes.h>

namespace Lumivane::MediaKeyDecoder {

std::optional<DecodedKeyEvent> decode(const InputEvent& event)
{
    if (event.type != EV_KEY)
        return std::nullopt;
    MediaKey key {};
    switch (event.code) {
    case KEY_BRIGHTNESSUP:
        key = MediaKey::brightnessUp;
        break;
    case KEY_BRIGHTNESSDOWN:
        key = MediaKey::brightnessDown;
        break;
    case KEY_VOLUMEUP:
        key = MediaKey::volumeUp;
        break;
    case KEY_VOLUMEDOWN:
        key = MediaKey::volumeDown;
        break;
    case KEY_MUTE:
        key = MediaKey::mute;
        break;
    default:
        return std::nullopt;
    }
    // A press is 1, an auto-repeat 2 and a release 0, so KEY_MUTE with value 2 decodes to mute in
    // phase repeat.
    switch (event.value) {
    case 0:
        return DecodedKeyEvent { key, DecodedKeyEvent::Phase::up };
    case 1:
        return DecodedKeyEvent { key, DecodedKeyEvent::Phase::down };
    case 2:
        return DecodedKeyEvent { key, DecodedKeyEvent::Phase::repeat };
    default:
        return std::nullopt;
    }
}

std::uint16_t code(MediaKey key)
{
    switch (key) {
    case MediaKey::brightnessUp:
        return KEY_BRIGHTNESSUP;
    case MediaKey::brightnessDown:
        return KEY_BRIGHTNESSDOWN;
    case MediaKey::volumeUp:
        return KEY_VOLUMEUP;
    case MediaKey::volumeDown:
        return KEY_VOLUMEDOWN;
    case MediaKey::mute:
        return KEY_MUTE;
    }
    // Reached only by a value outside the enumeration.
    return KEY_RESERVED;
}

} // namespace Lumivane::MediaKeyDecoder
