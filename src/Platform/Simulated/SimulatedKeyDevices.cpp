/*
 * Plays keyboards and the sinks that pass keys on, using real pipes and eventfds so that callers
 * can poll them. A held keyboard's events travel through its own pipe to the handle reading it;
 * otherwise they are recorded as having gone directly to the desktop. Sinks write to one shared
 * pipe that passed() reads, and light changes come back through a second one. Handles refer to
 * keyboards owned by the device list, so the list must outlive them. Where both locks are needed,
 * the list's is taken before the keyboard's.
 */
#include "SimulatedKeyDevices.h"

#include <QElapsedTimer>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace Lumivane {

SimulatedKeyboard::SimulatedKeyboard(QString path, QString name, KeyCapabilities capabilities)
    : m_path(std::move(path))
    , m_name(std::move(name))
    , m_capabilities(capabilities)
{
    int ends[2] = { -1, -1 };
    // Only the read end becomes non-blocking: a reader that has drained the pipe gets control
    // back, while a writer waits for room.
    if (::pipe2(ends, O_CLOEXEC) == 0) {
        m_read = ends[0];
        m_write = ends[1];
        ::fcntl(m_read, F_SETFL, O_NONBLOCK);
    }
}

SimulatedKeyboard::~SimulatedKeyboard()
{
    if (m_read >= 0)
        ::close(m_read);
    if (m_write >= 0)
        ::close(m_write);
}

void SimulatedKeyboard::send(std::span<const InputEvent> events)
{
    std::lock_guard lock(m_mutex);
    for (const InputEvent& event : events) {
        // Tracked whether or not the keyboard is held, so heldKeys also knows keys pressed before
        // a grab. A repeat, value 2, counts as down. The range check keeps bitset::set from
        // throwing.
        if (event.type == EV_KEY && event.code < KEY_CNT)
            m_down.set(event.code, event.value != 0);
    }
    // Held events go to the grabbing reader alone; all others are kept for directEvents.
    if (m_held && m_write >= 0)
        InputEventIO::write(m_write, events);
    else
        m_direct.insert(m_direct.end(), events.begin(), events.end());
}

void SimulatedKeyboard::sendKey(std::uint16_t code, std::int32_t value)
{
    // A complete evdev frame: the scan code, the key itself and the report that closes it.
    const InputEvent events[]
        = { { EV_MSC, MSC_SCAN, 0xC0000 + code }, { EV_KEY, code, value }, { EV_SYN, SYN_REPORT, 0 } };
    send(events);
}

void SimulatedKeyboard::press(MediaKey key, DecodedKeyEvent::Phase phase)
{
    // The evdev key values: 0 for up, 1 for down and 2 for a repeat.
    const std::int32_t value = phase == DecodedKeyEvent::Phase::up ? 0
        : phase == DecodedKeyEvent::Phase::down                    ? 1
                                                                   : 2;
    sendKey(MediaKeyDecoder::code(key), value);
}

bool SimulatedKeyboard::isHeld() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

void SimulatedKeyboard::refuseGrab(bool refuse)
{
    std::lock_guard lock(m_mutex);
    m_refuseGrab = refuse;
}

void SimulatedKeyboard::setSeat(const std::string& seat)
{
    std::lock_guard lock(m_mutex);
    m_seat = seat;
}

std::string SimulatedKeyboard::seat() const
{
    std::lock_guard lock(m_mutex);
    return m_seat;
}

void SimulatedKeyboard::pressAtNextGrab(std::uint16_t code)
{
    std::lock_guard lock(m_mutex);
    // Stays pending through refused grabs and is used up by the first one that succeeds.
    m_pressAtGrab = code;
}

std::bitset<LED_CNT> SimulatedKeyboard::lights() const
{
    std::lock_guard lock(m_mutex);
    return m_lights;
}

std::vector<InputEvent> SimulatedKeyboard::directEvents() const
{
    std::lock_guard lock(m_mutex);
    return m_direct;
}

void SimulatedKeyboard::unplug()
{
    std::lock_guard lock(m_mutex);
    // With the only write end closed, the reader still gets what is buffered and then sees end of
    // file. The read end stays open until destruction, so a handle's descriptor remains valid.
    if (m_write >= 0)
        ::close(m_write);
    // Marks the keyboard as unplugged and keeps the destructor from closing the descriptor a
    // second time.
    m_write = -1;
    m_held = false;
}

bool SimulatedKeyboard::isUnplugged() const
{
    std::lock_guard lock(m_mutex);
    return m_write < 0;
}

bool SimulatedKeyboard::grab()
{
    std::lock_guard lock(m_mutex);
    // A second grab fails while the first is in force, as it does for a real evdev device.
    if (m_refuseGrab || m_write < 0 || m_held)
        return false;
    // Plays a key that goes down just before the grab takes hold. The press lands in the direct
    // events and in heldKeys but never in the pipe, and the exchange clears it so that it happens
    // once.
    if (const auto code = std::exchange(m_pressAtGrab, std::nullopt)) {
        m_down.set(*code);
        const InputEvent press[] = { { EV_KEY, *code, 1 }, { EV_SYN, SYN_REPORT, 0 } };
        m_direct.insert(m_direct.end(), std::begin(press), std::end(press));
    }
    m_held = true;
    return true;
}

void SimulatedKeyboard::receive(std::span<const InputEvent> events)
{
    std::lock_guard lock(m_mutex);
    for (const InputEvent& event : events) {
        // Only light changes have an effect; other events written to the keyboard are ignored.
        if (event.type == EV_LED && event.code < LED_CNT)
            m_lights.set(event.code, event.value != 0);
    }
}

void SimulatedKeyboard::release()
{
    std::lock_guard lock(m_mutex);
    // Events already in the pipe stay readable, and the record of keys that are down is kept.
    m_held = false;
}

std::bitset<KEY_CNT> SimulatedKeyboard::heldKeys() const
{
    std::lock_guard lock(m_mutex);
    return m_down;
}

// The tap's handle on a simulated device.
class SimulatedKeyDevice final : public KeyDevice
{
public:
    explicit SimulatedKeyDevice(SimulatedKeyboard& keyboard)
        : m_keyboard(keyboard)
    {
        // Counts open handles on the keyboard; the destructor takes this one off again.
        ++m_keyboard.m_handles;
    }
    ~SimulatedKeyDevice() override { --m_keyboard.m_handles; }

    SimulatedKeyDevice(const SimulatedKeyDevice&) = delete;
    SimulatedKeyDevice& operator=(const SimulatedKeyDevice&) = delete;

    std::string path() const override { return m_keyboard.path().toStdString(); }
    std::string name() const override { return m_keyboard.name().toStdString(); }
    const KeyCapabilities& capabilities() const override { return m_keyboard.capabilities(); }
    int fd() const override { return m_keyboard.readFd(); }
    bool grab() override { return m_keyboard.grab(); }
    void release() override { m_keyboard.release(); }
    InputEventIO::ReadStatus read(std::vector<InputEvent>& out) override
    {
        return InputEventIO::readAvailable(m_keyboard.readFd(), out);
    }
    std::optional<std::bitset<KEY_CNT>> heldKeys() const override { return m_keyboard.heldKeys(); }
    bool write(std::span<const InputEvent> events) override
    {
        // The lights change even without a grab, and the write is reported as successful whatever
        // the events were.
        m_keyboard.receive(events);
        return true;
    }

private:
    SimulatedKeyboard& m_keyboard;
};

// The virtual keyboard through which keys are passed on. It remembers which keys it has left down
// so that it can let them go when it is destroyed.
class SimulatedKeyDevices::Sink final : public KeySink
{
public:
    Sink(KeyCapabilities capabilities, int fd, int feedback, std::shared_ptr<std::atomic<bool>> fail,
        std::shared_ptr<std::atomic<int>> alive, std::chrono::milliseconds settleTime)
        : m_capabilities(capabilities)
        , m_fd(fd)
        , m_feedback(feedback)
        , m_fail(std::move(fail))
        , m_alive(std::move(alive))
        , m_settleTime(settleTime)
    {
        ++*m_alive;
    }

    ~Sink() override
    {
        // Releases every key still down, so that the reader is not left with a stuck one. If key
        // 30 was written with value 1 and never with 0, this sends key 30 with value 0 and then a
        // report. The scripted write failure is not consulted here.
        std::vector<InputEvent> ups;
        for (std::size_t code = 0; code < m_down.size(); ++code) {
            if (m_down.test(code))
                ups.push_back({ EV_KEY, std::uint16_t(code), 0 });
        }
        if (!ups.empty()) {
            ups.push_back({ EV_SYN, SYN_REPORT, 0 });
            InputEventIO::write(m_fd, ups);
        }
        --*m_alive;
    }

    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    const KeyCapabilities& capabilities() const override { return m_capabilities; }
    std::chrono::milliseconds settleTime() const override { return m_settleTime; }
    bool write(std::span<const InputEvent> events) override
    {
        // The scripted failure is checked first, so nothing reaches the pipe then. Keys are
        // tracked only after a successful write, which limits the destructor's releases to presses
        // that were really passed.
        if (m_fail->load() || !InputEventIO::write(m_fd, events))
            return false;
        for (const InputEvent& event : events) {
            if (event.type == EV_KEY && event.code < KEY_CNT)
                m_down.set(event.code, event.value != 0);
        }
        return true;
    }
    int feedbackFd() const override { return m_feedback; }
    InputEventIO::ReadStatus readFeedback(std::vector<InputEvent>& out) override
    {
        return InputEventIO::readAvailable(m_feedback, out);
    }

private:
    KeyCapabilities m_capabilities;
    // Both descriptors belong to SimulatedKeyDevices, which closes them. The sink has to be
    // destroyed first, since its destructor may still write.
    int m_fd;
    int m_feedback;
    // Shared with SimulatedKeyDevices, so a change of the flag reaches sinks that already exist.
    std::shared_ptr<std::atomic<bool>> m_fail;
    std::shared_ptr<std::atomic<int>> m_alive;
    std::chrono::milliseconds m_settleTime;
    std::bitset<KEY_CNT> m_down;
};

SimulatedKeyDevices::SimulatedKeyDevices()
    : m_failWrites(std::make_shared<std::atomic<bool>>(false))
    , m_sinksAlive(std::make_shared<std::atomic<int>>(0))
{
    // Non-blocking, so that consuming a signal that was never raised returns at once.
    m_changes = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_suspendRequests = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    int feedback[2] = { -1, -1 };
    // Both ends are non-blocking, so setting a light does not wait when nobody reads the feedback.
    if (::pipe2(feedback, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_feedbackRead = feedback[0];
        m_feedbackWrite = feedback[1];
    }
    int ends[2] = { -1, -1 };
    if (::pipe2(ends, O_CLOEXEC) == 0) {
        m_passedRead = ends[0];
        m_passedWrite = ends[1];
        ::fcntl(m_passedRead, F_SETFL, O_NONBLOCK);
        // A generous pipe, so that a burst of passed keys never waits for the test to read.
        ::fcntl(m_passedWrite, F_SETPIPE_SZ, 1 << 20);
    }
}

SimulatedKeyDevices::~SimulatedKeyDevices()
{
    for (const int fd :
        { m_changes, m_passedRead, m_passedWrite, m_feedbackRead, m_feedbackWrite, m_suspendRequests }) {
        if (fd >= 0)
            ::close(fd);
    }
}

SimulatedKeyboard& SimulatedKeyDevices::addKeyboard(const QString& name, const KeyCapabilities& capabilities)
{
    std::lock_guard lock(m_mutex);
    // The number only goes up, so a path is not used again after its keyboard is unplugged.
    const QString path = QStringLiteral("/dev/input/event%1").arg(m_nextNumber++);
    // Held by pointer, so the references handed out stay valid when the vector grows. Unplugged
    // keyboards stay in the list for the same reason.
    m_keyboards.push_back(std::make_unique<SimulatedKeyboard>(path, name, capabilities));
    // Announced after the keyboard is in the list, so whoever wakes up finds it there.
    announce();
    return *m_keyboards.back();
}

SimulatedKeyboard& SimulatedKeyDevices::addMediaKeys()
{
    return addKeyboard(QStringLiteral("Simulated Consumer Control"),
        KeyCapabilities::withKeys(
            { KEY_BRIGHTNESSUP, KEY_BRIGHTNESSDOWN, KEY_VOLUMEUP, KEY_VOLUMEDOWN, KEY_MUTE, KEY_PLAYPAUSE }));
}

SimulatedKeyboard& SimulatedKeyDevices::addLetterKeyboard()
{
    KeyCapabilities keyboard;
    keyboard.types.set(EV_SYN).set(EV_KEY).set(EV_MSC).set(EV_LED).set(EV_REP);
    keyboard.misc.set(MSC_SCAN);
    for (int key = KEY_ESC; key <= KEY_COMPOSE; ++key)
        keyboard.keys.set(std::size_t(key));
    // The range from KEY_ESC to KEY_COMPOSE takes in the volume and mute keys. Removing them
    // leaves a keyboard with none of the keys that addMediaKeys offers.
    keyboard.keys.reset(KEY_VOLUMEUP).reset(KEY_VOLUMEDOWN).reset(KEY_MUTE);
    return addKeyboard(QStringLiteral("Simulated Keyboard"), keyboard);
}

void SimulatedKeyDevices::unplug(SimulatedKeyboard& keyboard)
{
    // Unplugged before the announcement, so a watcher that lists the devices on waking no longer
    // sees it. The keyboard's lock is released again before the list's is taken.
    keyboard.unplug();
    std::lock_guard lock(m_mutex);
    announce();
}

void SimulatedKeyDevices::refuseSink(bool refuse)
{
    std::lock_guard lock(m_mutex);
    m_refuseSink = refuse;
}

void SimulatedKeyDevices::setSinkSettleTime(std::chrono::milliseconds time)
{
    std::lock_guard lock(m_mutex);
    // Copied into each sink when it is created; existing sinks keep their old time.
    m_settleTime = time;
}

void SimulatedKeyDevices::failSinkWrites(bool fail)
{
    // Acts on existing sinks at once, as they share this flag.
    m_failWrites->store(fail);
}

int SimulatedKeyDevices::sinksCreated() const
{
    std::lock_guard lock(m_mutex);
    return m_sinksCreated;
}

int SimulatedKeyDevices::sinksAlive() const
{
    return m_sinksAlive->load();
}

void SimulatedKeyDevices::setDesktopLight(std::uint16_t light, bool on)
{
    // All sinks read the same feedback pipe, so an event read by one is gone for the others.
    const InputEvent events[] = { { EV_LED, light, on ? 1 : 0 }, { EV_SYN, SYN_REPORT, 0 } };
    InputEventIO::write(m_feedbackWrite, events);
}

void SimulatedKeyDevices::requestSuspend()
{
    // An eventfd takes 8-byte values and adds them up: three requests before a suspend leave a
    // count of 3, which a single read clears.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_suspendRequests, &one, sizeof(one));
}

bool SimulatedKeyDevices::isSuspended() const
{
    std::lock_guard lock(m_mutex);
    return m_suspended;
}

void SimulatedKeyDevices::resume()
{
    {
        // The flag changes under the lock so that suspend() cannot miss it between its check and
        // its wait.
        std::lock_guard lock(m_mutex);
        m_suspended = false;
    }
    m_resumed.notify_all();
}

int SimulatedKeyDevices::watchSuspendRequests()
{
    return m_suspendRequests;
}

// Nothing to undo: the descriptor stays open until the destructor closes it.
void SimulatedKeyDevices::unwatchSuspendRequests() { }

// Blocks the calling thread until another thread calls resume(). A resume() that comes before
// m_suspended is set has no effect, so wait for isSuspended() first.
void SimulatedKeyDevices::suspend()
{
    std::uint64_t count = 0;
    // Clears the requests that led here before waiting, so one made during the suspension stays
    // pending for the next round.
    [[maybe_unused]] const auto got = ::read(m_suspendRequests, &count, sizeof(count));
    std::unique_lock lock(m_mutex);
    m_suspended = true;
    // The condition is checked again on each wake-up, so a spurious one does not end the
    // suspension.
    m_resumed.wait(lock, [this] { return !m_suspended; });
}

KeyCapabilities SimulatedKeyDevices::sinkCapabilities() const
{
    std::lock_guard lock(m_mutex);
    return m_sinkCapabilities;
}

// Waits until at least count events have been passed or the time is up, so the result may hold
// fewer events, or more.
std::vector<InputEvent> SimulatedKeyDevices::passed(std::size_t count, std::chrono::milliseconds wait)
{
    std::vector<InputEvent> events;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // Read before the time is checked, so a wait of 0 still collects what is already in the
        // pipe.
        InputEventIO::readAvailable(m_passedRead, events);
        const auto left = wait.count() - waited.elapsed();
        if (events.size() >= count || left <= 0)
            return events;
        // Sleeps for the time left only: with a wait of 100 ms and a first event after 40 ms, the
        // next poll lasts at most 60 ms.
        pollfd fd { m_passedRead, POLLIN, 0 };
        ::poll(&fd, 1, int(left));
    }
}

int SimulatedKeyDevices::passedFd() const
{
    return m_passedRead;
}

std::vector<std::string> SimulatedKeyDevices::devicePaths()
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> paths;
    for (const auto& keyboard : m_keyboards) {
        // Unplugged keyboards remain in m_keyboards and are filtered out here.
        if (!keyboard->isUnplugged())
            paths.push_back(keyboard->path().toStdString());
    }
    return paths;
}

std::string SimulatedKeyDevices::seat(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    for (const auto& keyboard : m_keyboards) {
        // An unplugged keyboard still answers with its own seat; a path that was never handed out
        // gets the default one.
        if (keyboard->path().toStdString() == path)
            return keyboard->seat();
    }
    return std::string(keyboardSeat);
}

std::unique_ptr<KeyDevice> SimulatedKeyDevices::open(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    for (const auto& keyboard : m_keyboards) {
        // The handle keeps a reference, which holds because keyboards are not removed from the
        // list while this object lives.
        if (keyboard->path().toStdString() == path && !keyboard->isUnplugged())
            return std::make_unique<SimulatedKeyDevice>(*keyboard);
    }
    return nullptr;
}

std::unique_ptr<KeySink> SimulatedKeyDevices::createSink(const KeyCapabilities& capabilities)
{
    std::lock_guard lock(m_mutex);
    // A refusal leaves the count and the recorded capabilities untouched.
    if (m_refuseSink || m_passedWrite < 0)
        return nullptr;
    ++m_sinksCreated;
    // Only the latest sink's capabilities are kept.
    m_sinkCapabilities = capabilities;
    return std::make_unique<Sink>(
        capabilities, m_passedWrite, m_feedbackRead, m_failWrites, m_sinksAlive, m_settleTime);
}

int SimulatedKeyDevices::changesFd()
{
    return m_changes;
}

void SimulatedKeyDevices::consumeChanges()
{
    // One read resets the counter, however many changes it stands for. Consume before listing the
    // devices, so that a later change raises the signal again.
    std::uint64_t count = 0;
    [[maybe_unused]] const auto got = ::read(m_changes, &count, sizeof(count));
}

// Takes no lock itself, since its callers already hold m_mutex.
void SimulatedKeyDevices::announce()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_changes, &one, sizeof(one));
}

} // namespace Lumivane
