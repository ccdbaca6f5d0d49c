#pragma once

#include "AudioDevice.h"
#include "AudioPlayer.h"
#include "SystemOutput.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <memory>
#include <optional>

namespace Lumivane {

class AudioRequests;
class Platform;

// Stateless operations on the machine's sound devices, over the platform's sound system.
namespace SystemAudio {

// The output (true) or input (false) devices that can be chosen: the built-in ones first, then by name.
QList<AudioDevice> devices(Platform& platform, bool output);
std::optional<quint32> defaultDevice(Platform& platform, bool output);
// The active output device, if there is one.
std::optional<SystemOutput> current(Platform& platform);
// The named programs that play to (true) or record from (false) each device, in stream order. A program
// that also records what an output plays is no player of the outputs: it passes their sound on.
QMap<quint32, QList<AudioPlayer>> players(Platform& platform, bool output);
// Makes the device the default of its direction; true when it then is.
bool makeActive(Platform& platform, quint32 device, bool output);
// Brings what plays on `via` over to `back`, the active output, except the playback of a program that
// records what an output plays; true when the output is `back` afterwards. The sound system is asked
// through `requests`, kept for as long as the nudge goes on, never on the calling thread; waits go
// through the platform's clock.
QCoro::Task<bool> nudge(
    Platform& platform, std::shared_ptr<AudioRequests> requests, quint32 back, quint32 via);
bool isRunningSomewhere(Platform& platform, quint32 device);
std::optional<quint32> alertDevice(Platform& platform);
// Sets a device's volume, clamped to 0 to 1, or to the device's own level where that is higher, so that
// a step up never lowers it; a volume above 0 also unmutes a muted device.
bool setVolume(Platform& platform, double volume, quint32 device, bool output);
bool setMuted(Platform& platform, bool muted, quint32 device, bool output);
// The same on the default output.
bool setVolume(Platform& platform, double volume);
bool setMuted(Platform& platform, bool muted);

} // namespace SystemAudio

} // namespace Lumivane
