#pragma once

#include "KeyDevices.h"
#include "MediaKey.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace Lumivane {

// One simulated input device. Events sent while the tap holds it travel to the tap through a pipe of
// `struct input_event` records, as from an event device; events sent while nobody holds it reach the
// desktop directly and are kept for the test to see.
class SimulatedKeyboard
{
public:
    SimulatedKeyboard(QString path, QString name, KeyCapabilities capabilities);
    ~SimulatedKeyboard();

    const QString& path() const { return m_path; }
    const QString& name() const { return m_name; }
    const KeyCapabilities& capabilities() const { return m_capabilities; }

    void send(std::span<const InputEvent> events);
    // A media key event with the scan code and report a keyboard sends with it.
    void sendKey(std::uint16_t code, std::int32_t value);
    void press(MediaKey key, DecodedKeyEvent::Phase phase);

    bool isHeld() const;
    // Refuses to be held from now on, as a device another program holds.
    void refuseGrab(bool refuse);
    // The seat a rule gave the device; keyboardSeat until then.
    void setSeat(const std::string& seat);
    std::string seat() const;
    // The key goes down just before the next grab takes hold: the desktop sees it go down, and the
    // device holds it when the grab has taken hold.
    void pressAtNextGrab(std::uint16_t code);
    // The lock lights as they were last set on the device.
    std::bitset<LED_CNT> lights() const;
    // The events that reached the desktop straight from the device.
    std::vector<InputEvent> directEvents() const;
    // How many handles on the device are open now.
    int openHandles() const { return m_handles.load(); }
    // The device goes away: the tap sees its end.
    void unplug();
    bool isUnplugged() const;

private:
    friend class SimulatedKeyDevice;

    int readFd() const { return m_read; }
    bool grab();
    void release();
    std::bitset<KEY_CNT> heldKeys() const;
    void receive(std::span<const InputEvent> events);

    const QString m_path;
    const QString m_name;
    const KeyCapabilities m_capabilities;
    mutable std::mutex m_mutex;
    int m_read = -1;
    int m_write = -1;
    bool m_held = false;
    bool m_refuseGrab = false;
    std::string m_seat { keyboardSeat };
    std::bitset<KEY_CNT> m_down;
    std::optional<std::uint16_t> m_pressAtGrab;
    std::bitset<LED_CNT> m_lights;
    std::vector<InputEvent> m_direct;
    std::atomic<int> m_handles { 0 };
};

// Simulated input devices and pass-through keyboard for the media-key tap.
class SimulatedKeyDevices final : public KeyDevices
{
public:
    SimulatedKeyDevices();
    ~SimulatedKeyDevices() override;

    // A device the tap may find; appears at once and is announced as a change.
    SimulatedKeyboard& addKeyboard(const QString& name, const KeyCapabilities& capabilities);
    // A consumer-control device with the five media keys, and a keyboard with letters and modifiers.
    SimulatedKeyboard& addMediaKeys();
    SimulatedKeyboard& addLetterKeyboard();
    // Takes the device away, as unplugging it does.
    void unplug(SimulatedKeyboard& keyboard);

    // No pass-through keyboard can be made from now on, as without access to uinput.
    void refuseSink(bool refuse);
    // How long a pass-through keyboard made from now on needs before the desktop reads it.
    void setSinkSettleTime(std::chrono::milliseconds time);
    // Writes to the pass-through keyboard fail from now on.
    void failSinkWrites(bool fail);
    int sinksCreated() const;
    // Pass-through keyboards made and not yet gone. One that goes lets go of the keys it holds down, as
    // the kernel does for a uinput keyboard.
    int sinksAlive() const;
    KeyCapabilities sinkCapabilities() const;
    // The desktop sets a lock light of the pass-through keyboard.
    void setDesktopLight(std::uint16_t light, bool on);

    // The terminal asks the process to stop (Ctrl+Z), as SIGTSTP does.
    void requestSuspend();
    // The process was stopped on such a request and not yet continued.
    bool isSuspended() const;
    // Continues a stopped process, as SIGCONT does.
    void resume();

    // The events passed on since the last call, waiting up to `wait` for at least `count` of them.
    std::vector<InputEvent> passed(std::size_t count = 0, std::chrono::milliseconds wait = {});
    // The read end of the pass-through keyboard's pipe, for measuring.
    int passedFd() const;

    std::vector<std::string> devicePaths() override;
    std::string seat(const std::string& path) override;
    std::unique_ptr<KeyDevice> open(const std::string& path) override;
    std::unique_ptr<KeySink> createSink(const KeyCapabilities& capabilities) override;
    int changesFd() override;
    void consumeChanges() override;
    int watchSuspendRequests() override;
    void unwatchSuspendRequests() override;
    // Blocks until resume().
    void suspend() override;

private:
    class Sink;
    void announce();

    mutable std::mutex m_mutex;
    std::deque<std::unique_ptr<SimulatedKeyboard>> m_keyboards;
    int m_nextNumber = 0;
    int m_changes = -1;
    bool m_refuseSink = false;
    std::shared_ptr<std::atomic<bool>> m_failWrites;
    std::shared_ptr<std::atomic<int>> m_sinksAlive;
    int m_sinksCreated = 0;
    std::chrono::milliseconds m_settleTime {};
    KeyCapabilities m_sinkCapabilities;
    int m_passedRead = -1;
    int m_passedWrite = -1;
    int m_feedbackRead = -1;
    int m_feedbackWrite = -1;
    int m_suspendRequests = -1;
    std::condition_variable m_resumed;
    bool m_suspended = false;
};

} // namespace Lumivane
