/*
 * Gives each device its role in two passes, the first collecting the media keys of devices without
 * letters and the second deciding by that set, so the order of the devices does not change the
 * outcome.
 */
#include "KeyDeviceChoice.h"

#include <array>

namespace Lumivane::KeyDeviceChoice {

std::vector<Role> choose(const std::vector<KeyCapabilities>& devices)
{
    constexpr std::array mediaKeys { KEY_BRIGHTNESSUP, KEY_BRIGHTNESSDOWN, KEY_VOLUMEUP, KEY_VOLUMEDOWN,
        KEY_MUTE };
    std::bitset<KEY_CNT> coveredWithoutLetters;
    for (const KeyCapabilities& device : devices) {
        if (device.hasMediaKeys() && !device.hasLetterKeys()) {
            for (const int key : mediaKeys) {
                if (device.hasKey(key))
                    coveredWithoutLetters.set(std::size_t(key));
            }
        }
    }

    std::vector<Role> roles;
    // One role for each device, in the same order: the tap matches them by index.
    roles.reserve(devices.size());
    for (const KeyCapabilities& device : devices) {
        bool grab = false;
        if (device.hasMediaKeys()) {
            if (!device.hasLetterKeys()) {
                grab = true;
            } else {
                // If a letterless device has mute, a letter keyboard with only mute is not held;
                // give it volume up, which no letterless device has, and it is.
                for (const int key : mediaKeys)
                    grab = grab || (device.hasKey(key) && !coveredWithoutLetters.test(std::size_t(key)));
            }
        }
        if (grab)
            roles.push_back(Role::grab);
        else if (device.hasModifierKeys())
            roles.push_back(Role::watch);
        else
            roles.push_back(Role::ignore);
    }
    return roles;
}

} // namespace Lumivane::KeyDeviceChoice
