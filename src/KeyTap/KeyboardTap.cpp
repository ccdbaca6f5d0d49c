#include "KeyboardTap.h"

#include "KeyDeviceChoice.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Lumivane {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often a device waiting for its keys to be let go is asked again.
constexpr milliseconds keysUpRetry { 100 };
// A device another program holds is asked again after the first wait, then after twice as long each
// time up to the last: nothing tells when that program lets go, so the reader wakes now and then while
// it holds, at most every two seconds however long that is, and holds the device soon after it is free.
constexpr milliseconds firstBusyRetry { 100 };
constexpr milliseconds lastBusyRetry { 2000 };

// How long poll() may sleep until `when`; never less than a whole millisecond too short.
int pollTimeout(Clock::time_point when)
{
    const auto left = std::chrono::ceil<milliseconds>(when - Clock::now());
    return int(std::max(left, milliseconds(0)).count());
}

// The devices of the seat whose keyboards the tap holds; no other seat's device is ever opened.
std::vector<std::string> seatDevicePaths(KeyDevices& devices)
{
    std::vector<std::string> paths = devices.devicePaths();
    std::erase_if(paths, [&](const std::string& path) { return devices.seat(path) != keyboardSeat; });
    return paths;
}

} // namespace

class KeyboardTap::Reader
{
public:
    Reader(KeyDevices& devices, Filter& filter, std::unique_ptr<KeySink> sink, int wake,
        std::vector<std::unique_ptr<KeyDevice>> opened)
        : m_devices(devices)
        , m_filter(filter)
        , m_sink(std::move(sink))
        , m_wake(wake)
        , m_settled(Clock::now() + m_sink->settleTime())
    {
        for (auto& device : opened)
            add(std::move(device));
        assignRoles();
    }

    ~Reader()
    {
        if (m_wake >= 0)
            ::close(m_wake);
    }

    void run()
    {
        const int changes = m_devices.changesFd();
        const int feedback = m_sink->feedbackFd();
        const int suspendRequests = m_devices.watchSuspendRequests();
        std::vector<pollfd> fds;
        std::vector<Entry*> polled;
        while (!m_stopping.load() && !m_dead.load()) {
            grabPending();
            fds.clear();
            polled.clear();
            fds.push_back({ m_wake, POLLIN, 0 });
            fds.push_back({ changes, POLLIN, 0 });
            fds.push_back({ feedback, POLLIN, 0 });
            fds.push_back({ suspendRequests, POLLIN, 0 });
            const std::size_t firstDevice = fds.size();
            for (auto& entry : m_entries) {
                if (entry->grabbed) {
                    fds.push_back({ entry->device->fd(), POLLIN, 0 });
                    polled.push_back(entry.get());
                }
            }
            const int ready = ::poll(fds.data(), fds.size(), nextGrabTimeout());
            if (ready < 0 && errno != EINTR)
                break;
            if (ready <= 0)
                continue;
            if (fds[0].revents != 0)
                break;
            for (std::size_t i = firstDevice; i < fds.size() && !m_dead.load(); ++i) {
                if (fds[i].revents != 0)
                    readFrom(*polled[i - firstDevice]);
            }
            if (m_dead.load())
                break;
            std::erase_if(m_entries, [](const auto& entry) { return entry->gone; });
            if (fds[2].revents != 0)
                passFeedback();
            if (changes >= 0 && fds[1].revents != 0) {
                m_devices.consumeChanges();
                rescan();
            }
            if (fds[3].revents != 0 && !m_dead.load())
                suspend();
        }
        releaseAll();
        m_devices.unwatchSuspendRequests();
        // Gone, the pass-through keyboard lets go of every key it still holds down.
        if (m_dead.load())
            m_sink.reset();
        m_finished.store(true);
        if (m_dead.load())
            m_filter.ended();
    }

    void requestStop()
    {
        m_stopping.store(true);
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof(one));
    }

    bool isRunning() const { return !m_dead.load() && !m_finished.load(); }

    std::vector<std::string> heldDevices() const
    {
        std::lock_guard lock(m_heldMutex);
        return m_held;
    }

private:
    struct Entry
    {
        std::string path;
        KeyCapabilities capabilities;
        // Closed once the device turns out to be of no use to the tap.
        std::unique_ptr<KeyDevice> device;
        KeyDeviceChoice::Role role = KeyDeviceChoice::Role::ignore;
        bool grabbed = false;
        bool grabPending = false;
        // When a pending grab is tried next, and how long the last wait for another holder was.
        Clock::time_point retryAt;
        milliseconds busyWait {};
        bool gone = false;
        // Skipping to the next report after the kernel dropped events.
        bool dropping = false;
        std::vector<InputEvent> frame;
        std::bitset<KEY_CNT> passedDown;
        std::bitset<KEY_CNT> taken;
    };

    void add(std::unique_ptr<KeyDevice> device)
    {
        auto entry = std::make_unique<Entry>();
        entry->path = device->path();
        entry->capabilities = device->capabilities();
        entry->device = std::move(device);
        m_entries.push_back(std::move(entry));
    }

    // Roles only ever grow: a device held stays held until it goes.
    void assignRoles()
    {
        std::vector<KeyCapabilities> capabilities;
        capabilities.reserve(m_entries.size());
        for (const auto& entry : m_entries)
            capabilities.push_back(entry->capabilities);
        const auto roles = KeyDeviceChoice::choose(capabilities);
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            Entry& entry = *m_entries[i];
            if (entry.role == KeyDeviceChoice::Role::grab)
                continue;
            entry.role = roles[i];
            // A device of no use before was closed; it is opened again now that it is.
            if (entry.role != KeyDeviceChoice::Role::ignore && !entry.device)
                entry.device = m_devices.open(entry.path);
            if (!entry.device)
                entry.role = KeyDeviceChoice::Role::ignore;
            // A device whose events could not all be passed on is never held.
            if (entry.role == KeyDeviceChoice::Role::grab
                && !m_sink->capabilities().covers(entry.capabilities))
                entry.role = KeyDeviceChoice::Role::watch;
            entry.grabPending = entry.role == KeyDeviceChoice::Role::grab;
            // Neither media keys nor modifiers, whatever else comes: nothing of it is ever read.
            if (entry.role == KeyDeviceChoice::Role::ignore)
                entry.device.reset();
        }
    }

    void rescan()
    {
        const std::vector<std::string> paths = seatDevicePaths(m_devices);
        const std::set<std::string> present(paths.begin(), paths.end());
        for (auto& entry : m_entries) {
            if (!present.contains(entry->path))
                release(*entry);
        }
        std::erase_if(m_entries, [&](const auto& entry) { return !present.contains(entry->path); });
        std::set<std::string> known;
        for (const auto& entry : m_entries)
            known.insert(entry->path);
        for (const std::string& path : paths) {
            if (known.contains(path))
                continue;
            if (auto device = m_devices.open(path))
                add(std::move(device));
        }
        assignRoles();
        publishHeld();
    }

    void grabPending()
    {
        // No keyboard is held before the desktop reads the pass-through keyboard.
        const auto now = Clock::now();
        if (now < m_settled)
            return;
        bool changed = false;
        for (auto& entry : m_entries) {
            if (!entry->grabPending || now < entry->retryAt)
                continue;
            // Held while a key is down, the key's release would reach only the pass-through keyboard
            // and the desktop would keep the key down.
            const auto held = entry->device->heldKeys();
            if (!held || held->any()) {
                entry->retryAt = now + keysUpRetry;
                continue;
            }
            std::vector<InputEvent> stale;
            entry->device->read(stale);
            // Another program holds it (EBUSY): it stays pending, and is asked again later.
            if (!entry->device->grab()) {
                entry->busyWait = std::clamp(entry->busyWait * 2, firstBusyRetry, lastBusyRetry);
                entry->retryAt = now + entry->busyWait;
                continue;
            }
            // A key that went down after the question would come back up only to the pass-through
            // keyboard: let go and ask again.
            const auto heldNow = entry->device->heldKeys();
            if (!heldNow || heldNow->any()) {
                entry->device->release();
                entry->retryAt = now + keysUpRetry;
                continue;
            }
            entry->grabPending = false;
            entry->busyWait = {};
            entry->grabbed = true;
            changed = true;
            showLights(*entry);
        }
        m_triedGrabs = true;
        if (changed)
            publishHeld();
        tellHolding();
    }

    // Until the first try, the reader wakes when the pass-through keyboard has settled; then whenever a
    // pending grab is due.
    int nextGrabTimeout() const
    {
        if (!m_triedGrabs)
            return pollTimeout(m_settled);
        std::optional<Clock::time_point> next;
        for (const auto& entry : m_entries) {
            if (entry->grabPending)
                next = std::min(next.value_or(entry->retryAt), entry->retryAt);
        }
        return next ? pollTimeout(*next) : -1;
    }

    // The filter hears whether anything is held once the first grabs were tried, and of every change
    // from then on, but not of the letting go at the reader's end.
    void tellHolding()
    {
        if (!m_triedGrabs || m_stopping.load() || m_dead.load())
            return;
        const bool holding = std::any_of(
            m_entries.begin(), m_entries.end(), [](const auto& entry) { return entry->grabbed; });
        if (m_toldHolding == holding)
            return;
        m_toldHolding = holding;
        m_filter.holdingChanged(holding);
    }

    // The desktop sets the lock lights of the pass-through keyboard; the held keyboards show them.
    void passFeedback()
    {
        std::vector<InputEvent> events;
        m_sink->readFeedback(events);
        bool changed = false;
        for (const InputEvent& event : events) {
            if (event.type != EV_LED || event.code >= LED_CNT)
                continue;
            m_lights.set(event.code, event.value != 0);
            m_lightsKnown.set(event.code);
            changed = true;
        }
        if (!changed)
            return;
        for (auto& entry : m_entries) {
            if (entry->grabbed)
                showLights(*entry);
        }
    }

    void showLights(Entry& entry)
    {
        if (!entry.capabilities.types.test(EV_LED) || m_lightsKnown.none())
            return;
        std::vector<InputEvent> lights;
        for (std::size_t code = 0; code < m_lightsKnown.size(); ++code) {
            if (m_lightsKnown.test(code))
                lights.push_back({ EV_LED, std::uint16_t(code), m_lights.test(code) ? 1 : 0 });
        }
        lights.push_back({ EV_SYN, SYN_REPORT, 0 });
        entry.device->write(lights);
    }

    // Stopped, the process could pass on no key: every keyboard is let go first, and held again
    // once the process goes on and its keys are up.
    void suspend()
    {
        for (auto& entry : m_entries) {
            if (!entry->grabbed)
                continue;
            release(*entry);
            entry->grabPending = !m_dead.load();
        }
        publishHeld();
        if (!m_dead.load())
            m_devices.suspend();
    }

    void readFrom(Entry& entry)
    {
        m_events.clear();
        const auto status = entry.device->read(m_events);
        for (const InputEvent& event : m_events) {
            handle(entry, event);
            if (m_dead.load())
                return;
        }
        if (status == InputEventIO::ReadStatus::gone) {
            release(entry);
            entry.gone = true;
            publishHeld();
        }
    }

    void handle(Entry& entry, const InputEvent& event)
    {
        if (entry.dropping) {
            if (event.type == EV_SYN && event.code == SYN_REPORT) {
                entry.dropping = false;
                resync(entry);
            }
            return;
        }
        if (event.type == EV_SYN && event.code == SYN_DROPPED) {
            entry.frame.clear();
            entry.dropping = true;
            return;
        }
        if (const auto decoded = MediaKeyDecoder::decode(event)) {
            if (swallow(entry, event.code, *decoded)) {
                // The scan code the kernel sent with the key goes with it.
                if (!entry.frame.empty() && entry.frame.back().type == EV_MSC
                    && entry.frame.back().code == MSC_SCAN)
                    entry.frame.pop_back();
                return;
            }
        }
        if (event.type == EV_KEY && event.code < KEY_CNT)
            entry.passedDown.set(event.code, event.value != 0);
        entry.frame.push_back(event);
        if (event.type == EV_SYN && event.code == SYN_REPORT) {
            if (entry.frame.size() > 1)
                send(entry.frame);
            entry.frame.clear();
        }
    }

    bool swallow(Entry& entry, std::uint16_t code, const DecodedKeyEvent& decoded)
    {
        switch (decoded.phase) {
        case DecodedKeyEvent::Phase::down:
            if (!m_filter.take({ decoded.key, false, modifiers() }))
                return false;
            entry.taken.set(code);
            return true;
        case DecodedKeyEvent::Phase::repeat:
            if (!entry.taken.test(code))
                return false;
            // The desktop never saw this key go down, so none of its repeats may reach it.
            m_filter.take({ decoded.key, true, modifiers() });
            return true;
        case DecodedKeyEvent::Phase::up:
            if (!entry.taken.test(code))
                return false;
            entry.taken.reset(code);
            return true;
        }
        return false;
    }

    KeyModifiers modifiers() const
    {
        std::bitset<KEY_CNT> held;
        for (const auto& entry : m_entries) {
            if (entry->role == KeyDeviceChoice::Role::ignore || entry->gone)
                continue;
            if (const auto keys = entry->device->heldKeys())
                held |= *keys;
        }
        return {
            .alt = held.test(KEY_LEFTALT) || held.test(KEY_RIGHTALT),
            .shift = held.test(KEY_LEFTSHIFT) || held.test(KEY_RIGHTSHIFT),
            .control = held.test(KEY_LEFTCTRL) || held.test(KEY_RIGHTCTRL),
            .super = held.test(KEY_LEFTMETA) || held.test(KEY_RIGHTMETA),
        };
    }

    // After lost events: lets go of keys passed down that the device no longer holds.
    void resync(Entry& entry)
    {
        const auto held = entry.device->heldKeys();
        if (!held)
            return;
        entry.taken &= *held;
        const std::bitset<KEY_CNT> stale = entry.passedDown & ~*held;
        if (stale.any())
            sendUps(entry, stale);
    }

    void sendUps(Entry& entry, const std::bitset<KEY_CNT>& keys)
    {
        std::vector<InputEvent> ups;
        for (std::size_t code = 0; code < keys.size(); ++code) {
            if (keys.test(code))
                ups.push_back({ EV_KEY, std::uint16_t(code), 0 });
        }
        ups.push_back({ EV_SYN, SYN_REPORT, 0 });
        entry.passedDown &= ~keys;
        send(ups);
    }

    void send(std::span<const InputEvent> events)
    {
        if (m_dead.load() || m_sink->write(events))
            return;
        // Keys that cannot be passed on must reach the desktop straight from the devices.
        m_dead.store(true);
        releaseAll();
    }

    void release(Entry& entry)
    {
        if (!entry.grabbed)
            return;
        if (!m_dead.load() && entry.passedDown.any())
            sendUps(entry, entry.passedDown);
        entry.device->release();
        entry.grabbed = false;
        entry.frame.clear();
    }

    void releaseAll()
    {
        for (auto& entry : m_entries) {
            release(*entry);
            entry->grabPending = false;
        }
        publishHeld();
    }

    void publishHeld()
    {
        std::vector<std::string> held;
        for (const auto& entry : m_entries) {
            if (entry->grabbed)
                held.push_back(entry->path);
        }
        {
            std::lock_guard lock(m_heldMutex);
            m_held = held;
        }
        tellHolding();
    }

    KeyDevices& m_devices;
    Filter& m_filter;
    std::unique_ptr<KeySink> m_sink;
    const int m_wake;
    const Clock::time_point m_settled;
    bool m_triedGrabs = false;
    std::optional<bool> m_toldHolding;
    // The lock lights as the desktop last set them on the pass-through keyboard.
    std::bitset<LED_CNT> m_lights;
    std::bitset<LED_CNT> m_lightsKnown;
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::vector<InputEvent> m_events;
    std::atomic<bool> m_stopping { false };
    std::atomic<bool> m_dead { false };
    std::atomic<bool> m_finished { false };
    mutable std::mutex m_heldMutex;
    std::vector<std::string> m_held;
};

KeyboardTap::KeyboardTap(KeyDevices& devices)
    : m_devices(devices)
{ }

KeyboardTap::~KeyboardTap()
{
    stop();
}

bool KeyboardTap::start(Filter& filter)
{
    std::lock_guard lock(m_mutex);
    if (m_reader)
        return true;

    std::vector<std::unique_ptr<KeyDevice>> opened;
    std::vector<KeyCapabilities> capabilities;
    for (const std::string& path : seatDevicePaths(m_devices)) {
        if (auto device = m_devices.open(path)) {
            capabilities.push_back(device->capabilities());
            opened.push_back(std::move(device));
        }
    }
    // The pass-through keyboard sends every key of a keyboard and all that the devices to hold send.
    KeyCapabilities sinkCapabilities = KeyCapabilities::keyboard();
    const auto roles = KeyDeviceChoice::choose(capabilities);
    for (std::size_t i = 0; i < roles.size(); ++i) {
        if (roles[i] == KeyDeviceChoice::Role::grab) {
            KeyCapabilities passable = capabilities[i];
            // Lock lights go the other way: the desktop sets them on the pass-through keyboard.
            passable.types
                &= KeyCapabilities::keyboard().types | std::bitset<EV_CNT>().set(EV_REL).set(EV_LED);
            sinkCapabilities |= passable;
        }
    }
    auto sink = m_devices.createSink(sinkCapabilities);
    if (!sink)
        return false;
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0)
        return false;

    m_reader = std::make_unique<Reader>(m_devices, filter, std::move(sink), wake, std::move(opened));
    m_thread = std::thread([reader = m_reader.get()] { reader->run(); });
    return true;
}

void KeyboardTap::stop()
{
    std::lock_guard lock(m_mutex);
    if (!m_reader)
        return;
    m_reader->requestStop();
    m_thread.join();
    m_reader.reset();
}

bool KeyboardTap::isStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_reader != nullptr;
}

bool KeyboardTap::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_reader && m_reader->isRunning();
}

std::vector<std::string> KeyboardTap::heldDevices() const
{
    std::lock_guard lock(m_mutex);
    return m_reader ? m_reader->heldDevices() : std::vector<std::string>();
}

} // namespace Lumivane
