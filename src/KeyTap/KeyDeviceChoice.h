#pragma once

#include "KeyCapabilities.h"

#include <vector>

namespace Lumivane::KeyDeviceChoice {

enum class Role
{
    // Held by the tap: it carries media keys the tap must see before anyone else.
    grab,
    // Left to everyone, asked only which modifier keys are held.
    watch,
    ignore,
};

// The role of each device. Devices with media keys and no letter keys (consumer-control and video-bus
// devices) are held; a keyboard with letters is held only for a media key that no such device carries,
// because a held keyboard's lock lights no longer follow the desktop. Keyboards with modifiers that
// are not held are watched.
std::vector<Role> choose(const std::vector<KeyCapabilities>& devices);

} // namespace Lumivane::KeyDeviceChoice
