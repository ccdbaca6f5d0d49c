#pragma once

#include "KeyDevices.h"
#include "MediaKey.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Lumivane {

// Holds the keyboards that carry media keys, reads them on a thread of its own and passes every event it
// does not take to one pass-through keyboard at once, frame by frame and in order. Only the filter decides
// what is taken; it runs on the reader thread and must not wait on the main thread.
//
// The keyboard is never lost: when the pass-through keyboard cannot be written, every device is released
// at once and the tap ends; a device is held only when the pass-through keyboard can send all it sends,
// and only while none of its keys is down; closing a device (also by the kernel when the process ends)
// releases it. A stop asked from the terminal lets go of every device before the process stops. A device
// another program holds is taken once that program lets go. Only the devices known to be of keyboardSeat
// are opened, and one whose seat changes is let go.
// The lock lights that the desktop sets on the pass-through keyboard are shown on the held keyboards.
class KeyboardTap
{
public:
    class Filter
    {
    public:
        virtual ~Filter() = default;
        // On the reader thread, for each key-down and auto-repeat of a media key; true takes the press.
        // A key whose key-down was taken has its repeats offered again and its key-up swallowed; a key
        // whose key-down passed passes to the end.
        virtual bool take(const MediaKeyPress& press) = 0;
        // On the reader thread, once, when the reader ends on its own because the pass-through keyboard
        // could not be written; every device has been let go by then.
        virtual void ended() { }
        // On the reader thread, once the first grabs were tried, whether any keyboard is held; then each
        // time that changes, as when a keyboard another program held is finally taken or one held goes.
        // Not called when the tap stops or ends.
        virtual void holdingChanged(bool /*holding*/) { }
    };

    explicit KeyboardTap(KeyDevices& devices);
    ~KeyboardTap();

    KeyboardTap(const KeyboardTap&) = delete;
    KeyboardTap& operator=(const KeyboardTap&) = delete;

    // Makes the pass-through keyboard and starts the reader; true when it runs after the call (also
    // when it ran before: a second start changes nothing). The filter must outlive the tap's run.
    bool start(Filter& filter);
    // Releases every device and ends the reader; nothing when it does not run.
    void stop();
    // Started and not stopped since, whether or not its reader still runs.
    bool isStarted() const;
    // Started, and its reader still passes keys on.
    bool isRunning() const;

    // The devices held now.
    std::vector<std::string> heldDevices() const;

private:
    class Reader;

    KeyDevices& m_devices;
    mutable std::mutex m_mutex;
    std::unique_ptr<Reader> m_reader;
    std::thread m_thread;
};

} // namespace Lumivane
