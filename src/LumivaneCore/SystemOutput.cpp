/*
 * Turns a device's optional volume into a plain number and a flag, so a device reporting none
 * shows 0 with canSetVolume false.
 */
#include "SystemOutput.h"

#include "AudioDevice.h"

namespace Lumivane {

SystemOutput::SystemOutput(const AudioDevice& device)
    : name(device.name)
    , volume(device.volume.value_or(0))
    , muted(device.muted)
    , canSetVolume(device.volume.has_value())
    , canMute(device.canMute)
{ }

} // namespace Lumivane
