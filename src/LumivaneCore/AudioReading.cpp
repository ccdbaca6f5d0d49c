/*
 * Gathers devices, alert device and players into one value. The order matters: the test for play
 * elsewhere needs the outputs and the alert device.
 */
#include "AudioReading.h"

#include "SystemAudio.h"

#include <algorithm>

namespace Lumivane {

AudioReading AudioReading::read(Platform& platform)
{
    AudioReading reading;
    reading.outputs = SystemAudio::devices(platform, true);
    reading.inputs = SystemAudio::devices(platform, false);
    reading.alertDevice = SystemAudio::alertDevice(platform);
    const std::optional<quint32> alert = reading.alertDevice;
    reading.playsElsewhere
        = std::any_of(reading.outputs.cbegin(), reading.outputs.cend(), [&](const AudioDevice& d) {
              // The field tests run first, sparing the sound system a question about outputs that
              // cannot count.
              return (!alert || d.id != *alert) && !d.isActive
                  && SystemAudio::isRunningSomewhere(platform, d.id);
          });
    if (reading.playsElsewhere)
        reading.players = SystemAudio::players(platform, true);
    return reading;
}

} // namespace Lumivane
