#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Lumivane {

// Builds a four-character code such as 'bltn' as the sound system's transport types use them.
constexpr quint32 fourCharCode(const char (&code)[5])
{
    return (quint32(quint8(code[0])) << 24) | (quint32(quint8(code[1])) << 16)
        | (quint32(quint8(code[2])) << 8) | quint32(quint8(code[3]));
}

// What the sound system tells of one output or input device. Facts a backend does not have are absent,
// and the code above treats them as the device's own defaults.
struct AudioDeviceInfo
{
    quint32 id = 0;
    bool isOutput = true;
    std::optional<QString> name;
    // A four-character transport code ('bltn', 'usb ', 'blue', 'hdmi', 'virt', ...), 0 when unknown.
    quint32 transport = 0;
    std::optional<QString> modelUID;
    bool hasStreams = true;
    bool hidden = false;
    // Whether the device may be made the default of its direction; absent counts as allowed.
    std::optional<bool> canBeDefault;
    // Whether the device may carry alert sounds; absent where the system has no alert device.
    std::optional<bool> canBeAlertDevice;
    // The main volume, 0 to 1 and above where the system amplifies, when the device has one.
    std::optional<double> volume;
    bool volumeSettable = false;
    std::optional<bool> muted;
    bool muteSettable = false;
    std::optional<bool> alive;
    // Whether some program is playing to or recording from the device right now.
    std::optional<bool> running;
    // The name of the monitor the output plays to over its video link, as the monitor gives it; absent
    // for any other device.
    std::optional<QString> monitorName;

    bool operator==(const AudioDeviceInfo&) const = default;
};

// One program's sound stream to an output or from an input device.
struct AudioStreamInfo
{
    quint32 id = 0;
    quint32 device = 0;
    // The process that owns the stream, 0 when the sound system does not know it.
    qint32 pid = 0;
    // The program's identifier as the stream reports it, empty when it reports none.
    QString applicationID;
    // The program's own name for itself, empty when it gives none.
    QString applicationName;
    // Playing or recording now, as opposed to paused.
    bool running = true;
    // A recording of what an output plays (a monitor), not of an input device, as sound-effects
    // programs make: its process's playback is their processed sound, not a program left behind.
    bool recordsOutput = false;

    bool operator==(const AudioStreamInfo&) const = default;
};

enum class AudioChange
{
    // Devices, streams or a default device came or went.
    List,
    // A value of a device or stream changed: volume, mute, name, state.
    Value,
};

// Keeps a change callback registered; dropping it unregisters the callback.
class AudioSubscription
{
public:
    virtual ~AudioSubscription() = default;
};

// The machine's sound devices and the programs that use them.
//
// Every call answers within a bounded time: when the sound system does not answer, does not run, or the
// device is gone, the call gives its failure value (an empty list, none, false) instead of waiting on.
// Calls may come from any thread.
class AudioSystem
{
public:
    virtual ~AudioSystem() = default;

    // The output (true) or input (false) devices, in the sound system's order; empty when unreadable.
    // Inputs that only mirror an output are not devices.
    virtual std::vector<AudioDeviceInfo> devices(bool output) = 0;
    virtual std::optional<quint32> defaultDevice(bool output) = 0;
    virtual bool setDefaultDevice(quint32 device, bool output) = 0;

    // The device that plays alert sounds, where the system keeps one apart from the default output.
    virtual std::optional<quint32> alertDevice() = 0;
    virtual bool setAlertDevice(quint32 device) = 0;

    // The streams playing to outputs (true) or recording from inputs (false).
    virtual std::vector<AudioStreamInfo> streams(bool output) = 0;
    virtual bool moveStream(quint32 stream, quint32 device, bool output) = 0;

    virtual bool setVolume(quint32 device, bool output, double volume) = 0;
    virtual bool setMuted(quint32 device, bool output, bool muted) = 0;

    // Calls onChange, on any thread, for every change until the subscription is dropped. The callback
    // is not called any more once the subscription's destructor has returned. Subscriptions are dropped
    // before the system itself.
    virtual std::unique_ptr<AudioSubscription> subscribe(std::function<void(AudioChange)> onChange) = 0;
};

} // namespace Lumivane
