#pragma once

#include "InputEvent.h"

#include <cstdint>
#include <optional>

namespace Lumivane {

// The keys the media-key tap can take, in this order.
enum class MediaKey : std::uint8_t
{
    brightnessUp,
    brightnessDown,
    volumeUp,
    volumeDown,
    mute,
};

// The modifier keys held with a press.
struct KeyModifiers
{
    bool alt = false;
    bool shift = false;
    bool control = false;
    bool super = false;

    friend constexpr bool operator==(const KeyModifiers&, const KeyModifiers&) = default;
};

// One press of a media key as the tap sees it.
struct MediaKeyPress
{
    MediaKey key = MediaKey::brightnessUp;
    // An auto-repeat of a held key rather than its first press.
    bool repeat = false;
    KeyModifiers modifiers;
};

// What one event is to the tap.
struct DecodedKeyEvent
{
    enum class Phase : std::uint8_t
    {
        down,
        repeat,
        up,
    };
    MediaKey key = MediaKey::brightnessUp;
    Phase phase = Phase::down;

    friend constexpr bool operator==(const DecodedKeyEvent&, const DecodedKeyEvent&) = default;
};

namespace MediaKeyDecoder {

// The media key and phase of a key event; nothing for every other event (other keys, scan codes,
// reports) and for values the kernel does not send for keys.
std::optional<DecodedKeyEvent> decode(const InputEvent& event);
// The key code of a media key.
std::uint16_t code(MediaKey key);

} // namespace MediaKeyDecoder

} // namespace Lumivane
