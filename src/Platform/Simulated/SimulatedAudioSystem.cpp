/*
 * Plays an audio server from lists held in memory: requests answer from them, and the put and
 * remove calls script them. A request runs the hook first, then works under m_mutex, and a change
 * is announced through notify() only after that lock is released, so callbacks can call back in.
 * Devices and streams are looked up by id together with direction, so one id may stand for an
 * output and an input at once. Being offline makes requests fail or come back empty while the
 * stored state stays.
 */
#include "SimulatedAudioSystem.h"

#include <algorithm>
#include <atomic>

namespace Lumivane {

// Shared by the subscription, m_listeners and a notify() round under way, so it lives until the
// last of them lets go.
struct SimulatedAudioSystem::Listener
{
    // Held while the callback runs, so that dropping the subscription waits for a call under way.
    std::recursive_mutex mutex;
    // Atomic because notify() reads it while pruning under m_mutex alone, without this listener's
    // mutex.
    std::atomic<bool> active = true;
    std::function<void(AudioChange)> onChange;
};

class SimulatedAudioSystem::Subscription final : public AudioSubscription
{
public:
    explicit Subscription(std::shared_ptr<Listener> listener)
        : m_listener(std::move(listener))
    { }
    // Once this returns, no callback is running on another thread and none starts later. The mutex
    // is recursive so that a callback may drop its own subscription. Whoever drops it must not
    // hold a lock the callback needs, or the two wait for each other.
    ~Subscription() override
    {
        std::lock_guard lock(m_listener->mutex);
        m_listener->active = false;
    }

private:
    std::shared_ptr<Listener> m_listener;
};

SimulatedAudioSystem::SimulatedAudioSystem() = default;
SimulatedAudioSystem::~SimulatedAudioSystem() = default;

std::vector<AudioDeviceInfo> SimulatedAudioSystem::devices(bool output)
{
    beforeRequest();
    std::lock_guard lock(m_mutex);
    std::vector<AudioDeviceInfo> result;
    if (m_offline)
        return result;
    for (AudioDeviceInfo device : m_devices) {
        if (device.isOutput != output)
            continue;
        // A device also counts as running when a stream of its direction runs on it: output 5,
        // stored as not running, is reported as running while an output stream with device 5 runs.
        // Only the returned copy changes.
        if (!device.running) {
            device.running = std::any_of(m_streams.begin(), m_streams.end(), [&](const auto& entry) {
                return entry.first == output && entry.second.device == device.id && entry.second.running;
            });
        }
        result.push_back(device);
    }
    return result;
}

std::optional<quint32> SimulatedAudioSystem::defaultDevice(bool output)
{
    beforeRequest();
    std::lock_guard lock(m_mutex);
    if (m_offline)
        return std::nullopt;
    return output ? m_defaultOutput : m_defaultInput;
}

bool SimulatedAudioSystem::setDefaultDevice(quint32 device, bool output)
{
    beforeRequest();
    {
        std::lock_guard lock(m_mutex);
        // Counted before the checks, so refused and ignored requests count too.
        ++m_defaultChangeRequests;
        const bool exists = std::any_of(m_devices.begin(), m_devices.end(),
            [&](const AudioDeviceInfo& d) { return d.id == device && d.isOutput == output; });
        if (m_offline || !exists)
            return false;
        // Claims success but changes nothing and announces nothing, as a server would that accepts
        // a request and does not act on it.
        if (m_ignoresDefaultChanges)
            return true;
        (output ? m_defaultOutput : m_defaultInput) = device;
    }
    notify(AudioChange::List);
    return true;
}

std::optional<quint32> SimulatedAudioSystem::alertDevice()
{
    beforeRequest();
    std::lock_guard lock(m_mutex);
    if (m_offline || !m_hasAlertDevice)
        return std::nullopt;
    return m_alertDevice;
}

bool SimulatedAudioSystem::setAlertDevice(quint32 device)
{
    beforeRequest();
    {
        std::lock_guard lock(m_mutex);
        const bool exists = std::any_of(m_devices.begin(), m_devices.end(),
            [&](const AudioDeviceInfo& d) { return d.id == device && d.isOutput; });
        // m_hasAlertDevice outlasts the device itself: after removeDevice() took the alert device,
        // another output can still be set, but after putAlertDevice() with no value this refuses.
        if (m_offline || !m_hasAlertDevice || !exists)
            return false;
        m_alertDevice = device;
    }
    notify(AudioChange::List);
    return true;
}

std::vector<AudioStreamInfo> SimulatedAudioSystem::streams(bool output)
{
    beforeRequest();
    std::lock_guard lock(m_mutex);
    std::vector<AudioStreamInfo> result;
    if (m_offline)
        return result;
    for (const auto& [isOutput, stream] : m_streams) {
        if (isOutput == output)
            result.push_back(stream);
    }
    return result;
}

bool SimulatedAudioSystem::moveStream(quint32 stream, quint32 device, bool output)
{
    beforeRequest();
    {
        std::lock_guard lock(m_mutex);
        ++m_moveRequests;
        const bool deviceExists = std::any_of(m_devices.begin(), m_devices.end(),
            [&](const AudioDeviceInfo& d) { return d.id == device && d.isOutput == output; });
        const auto entry = std::find_if(m_streams.begin(), m_streams.end(),
            [&](const auto& e) { return e.first == output && e.second.id == stream; });
        if (m_offline || !deviceExists || entry == m_streams.end())
            return false;
        // The move is reported as done, yet the stream keeps its device and no listener hears of
        // it.
        if (m_streamsStuck)
            return true;
        entry->second.device = device;
    }
    notify(AudioChange::Value);
    return true;
}

bool SimulatedAudioSystem::setVolume(quint32 device, bool output, double volume)
{
    beforeRequest();
    {
        std::lock_guard lock(m_mutex);
        const auto found = std::find_if(m_devices.begin(), m_devices.end(),
            [&](const AudioDeviceInfo& d) { return d.id == device && d.isOutput == output; });
        if (m_offline || found == m_devices.end() || !found->volume || !found->volumeSettable)
            return false;
        // Negative volumes become 0 and there is no upper limit: -0.2 is stored as 0, 1.5 stays
        // 1.5.
        found->volume = std::max(volume, 0.0);
    }
    notify(AudioChange::Value);
    return true;
}

bool SimulatedAudioSystem::setMuted(quint32 device, bool output, bool muted)
{
    beforeRequest();
    {
        std::lock_guard lock(m_mutex);
        const auto found = std::find_if(m_devices.begin(), m_devices.end(),
            [&](const AudioDeviceInfo& d) { return d.id == device && d.isOutput == output; });
        if (m_offline || found == m_devices.end() || !found->muted || !found->muteSettable)
            return false;
        found->muted = muted;
    }
    notify(AudioChange::Value);
    return true;
}

std::unique_ptr<AudioSubscription> SimulatedAudioSystem::subscribe(std::function<void(AudioChange)> onChange)
{
    auto listener = std::make_shared<Listener>();
    // Set before the listener joins the list, since a notify() on another thread may call it at
    // once.
    listener->onChange = std::move(onChange);
    {
        std::lock_guard lock(m_mutex);
        m_listeners.push_back(listener);
    }
    return std::make_unique<Subscription>(std::move(listener));
}

void SimulatedAudioSystem::putDevice(const AudioDeviceInfo& device)
{
    AudioChange change = AudioChange::List;
    {
        std::lock_guard lock(m_mutex);
        const auto found = std::find_if(m_devices.begin(), m_devices.end(),
            [&](const AudioDeviceInfo& d) { return d.id == device.id && d.isOutput == device.isOutput; });
        // A known id and direction is overwritten in place, keeping its position, and announced as
        // Value; a new one is announced as List.
        if (found != m_devices.end()) {
            *found = device;
            change = AudioChange::Value;
        } else {
            m_devices.push_back(device);
        }
    }
    notify(change);
}

void SimulatedAudioSystem::removeDevice(quint32 id, bool output)
{
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(
            m_devices, [&](const AudioDeviceInfo& d) { return d.id == id && d.isOutput == output; });
        // Streams on the device go with it, and a default or alert choice that names it becomes
        // empty. No other device is chosen in its place.
        std::erase_if(m_streams, [&](const auto& e) { return e.first == output && e.second.device == id; });
        auto& defaultDevice = output ? m_defaultOutput : m_defaultInput;
        if (defaultDevice == id)
            defaultDevice.reset();
        if (output && m_alertDevice == id)
            m_alertDevice.reset();
    }
    notify(AudioChange::List);
}

// Gives the stored entry even while offline, without running the hook and without the running
// state that devices() derives from streams.
std::optional<AudioDeviceInfo> SimulatedAudioSystem::device(quint32 id, bool output) const
{
    std::lock_guard lock(m_mutex);
    const auto found = std::find_if(m_devices.begin(), m_devices.end(),
        [&](const AudioDeviceInfo& d) { return d.id == id && d.isOutput == output; });
    if (found == m_devices.end())
        return std::nullopt;
    return *found;
}

// Unlike setDefaultDevice(), this takes a device that is not in the list, or none, and works while
// offline.
void SimulatedAudioSystem::putDefault(std::optional<quint32> device, bool output)
{
    {
        std::lock_guard lock(m_mutex);
        (output ? m_defaultOutput : m_defaultInput) = device;
    }
    notify(AudioChange::List);
}

void SimulatedAudioSystem::putAlertDevice(std::optional<quint32> device)
{
    {
        std::lock_guard lock(m_mutex);
        m_hasAlertDevice = device.has_value();
        m_alertDevice = device;
    }
    notify(AudioChange::List);
}

void SimulatedAudioSystem::putStream(const AudioStreamInfo& stream, bool output)
{
    AudioChange change = AudioChange::List;
    {
        std::lock_guard lock(m_mutex);
        const auto found = std::find_if(m_streams.begin(), m_streams.end(),
            [&](const auto& e) { return e.first == output && e.second.id == stream.id; });
        if (found != m_streams.end()) {
            found->second = stream;
            change = AudioChange::Value;
        } else {
            m_streams.emplace_back(output, stream);
        }
    }
    notify(change);
}

void SimulatedAudioSystem::removeStream(quint32 id, bool output)
{
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_streams, [&](const auto& e) { return e.first == output && e.second.id == id; });
    }
    // Announced even when no stream matched.
    notify(AudioChange::List);
}

void SimulatedAudioSystem::announce(AudioChange change)
{
    notify(change);
}

void SimulatedAudioSystem::setOffline(bool offline)
{
    {
        std::lock_guard lock(m_mutex);
        m_offline = offline;
    }
    notify(AudioChange::List);
}

void SimulatedAudioSystem::setIgnoresDefaultChanges(bool ignores)
{
    std::lock_guard lock(m_mutex);
    m_ignoresDefaultChanges = ignores;
}

void SimulatedAudioSystem::setStreamsStuck(bool stuck)
{
    std::lock_guard lock(m_mutex);
    m_streamsStuck = stuck;
}

void SimulatedAudioSystem::setBeforeRequest(std::function<void()> hook)
{
    std::lock_guard lock(m_mutex);
    m_beforeRequest = std::move(hook);
}

int SimulatedAudioSystem::defaultChangeRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_defaultChangeRequests;
}

int SimulatedAudioSystem::moveRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_moveRequests;
}

void SimulatedAudioSystem::beforeRequest()
{
    std::function<void()> hook;
    {
        std::lock_guard lock(m_mutex);
        // Copied so that the hook runs without m_mutex and can change this object, even replace
        // itself. A hook that makes a request is run again by that request.
        hook = m_beforeRequest;
    }
    if (hook)
        hook();
}

void SimulatedAudioSystem::notify(AudioChange change)
{
    std::vector<std::shared_ptr<Listener>> listeners;
    {
        std::lock_guard lock(m_mutex);
        // A subscription's destructor only marks its listener inactive; the listener leaves the
        // list here, at the next change.
        std::erase_if(m_listeners, [](const std::shared_ptr<Listener>& l) { return !l->active; });
        // A listener added while this round runs is not in the copy and first hears the next
        // change.
        listeners = m_listeners;
    }
    for (const auto& listener : listeners) {
        std::lock_guard lock(listener->mutex);
        // Checked again under the listener's mutex, since the subscription may have ended after
        // the copy was made, even through an earlier callback in this loop.
        if (listener->active)
            listener->onChange(change);
    }
}

} // namespace Lumivane
