#pragma once

#include "AlsaMonitorNames.h"

#include <optional>
#include <pulse/proplist.h>

namespace Lumivane {

// The sound card and PCM device a pulse device plays through, from the properties the server gives
// devices on ALSA hardware ("alsa.card", "alsa.device"; PipeWire's server also "api.alsa.pcm.*"). Whether
// something is plugged in is the device's port's to say, not its properties'.
std::optional<AlsaMonitorNames::Output> pulseAlsaOutput(const pa_proplist* properties);

} // namespace Lumivane
