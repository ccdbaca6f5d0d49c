#pragma once

#include "AudioSystem.h"

#include <mutex>

namespace Lumivane {

// A scriptable sound system: devices, defaults and streams held in memory. Every change, whether a test
// makes it or a caller asks for it, is announced to the subscribers at once on the changing thread.
class SimulatedAudioSystem final : public AudioSystem
{
public:
    SimulatedAudioSystem();
    ~SimulatedAudioSystem() override;

    std::vector<AudioDeviceInfo> devices(bool output) override;
    std::optional<quint32> defaultDevice(bool output) override;
    bool setDefaultDevice(quint32 device, bool output) override;
    std::optional<quint32> alertDevice() override;
    bool setAlertDevice(quint32 device) override;
    std::vector<AudioStreamInfo> streams(bool output) override;
    bool moveStream(quint32 stream, quint32 device, bool output) override;
    bool setVolume(quint32 device, bool output, double volume) override;
    bool setMuted(quint32 device, bool output, bool muted) override;
    std::unique_ptr<AudioSubscription> subscribe(std::function<void(AudioChange)> onChange) override;

    // Adds the device, or replaces the one with its id and direction. A device whose `running` is left
    // absent counts as running while a running stream uses it.
    void putDevice(const AudioDeviceInfo& device);
    void removeDevice(quint32 id, bool output);
    std::optional<AudioDeviceInfo> device(quint32 id, bool output) const;
    // Sets a default without the checks a caller's request goes through; none clears it.
    void putDefault(std::optional<quint32> device, bool output);
    // Gives the system an alert device (none: the system keeps none apart from the default output).
    void putAlertDevice(std::optional<quint32> device);

    // Adds the stream, or replaces the one with its id and direction.
    void putStream(const AudioStreamInfo& stream, bool output);
    void removeStream(quint32 id, bool output);
    // Announces a change without making one, as a system does for a value it does not show.
    void announce(AudioChange change);

    // A system that is down: every list is empty, every read none, every request false.
    void setOffline(bool offline);
    // The system takes default-device requests without acting on them.
    void setIgnoresDefaultChanges(bool ignores);
    // The system takes stream moves without acting on them.
    void setStreamsStuck(bool stuck);
    // Called at the start of every request from a caller, outside the lock, to change the system mid-way.
    void setBeforeRequest(std::function<void()> hook);

    int defaultChangeRequests() const;
    int moveRequests() const;

private:
    struct Listener;
    class Subscription;

    void beforeRequest();
    void notify(AudioChange change);

    mutable std::mutex m_mutex;
    std::vector<AudioDeviceInfo> m_devices;
    std::vector<std::pair<bool, AudioStreamInfo>> m_streams;
    std::optional<quint32> m_defaultOutput;
    std::optional<quint32> m_defaultInput;
    bool m_hasAlertDevice = false;
    std::optional<quint32> m_alertDevice;
    bool m_offline = false;
    bool m_ignoresDefaultChanges = false;
    bool m_streamsStuck = false;
    int m_defaultChangeRequests = 0;
    int m_moveRequests = 0;
    std::function<void()> m_beforeRequest;
    std::vector<std::shared_ptr<Listener>> m_listeners;
};

} // namespace Lumivane
