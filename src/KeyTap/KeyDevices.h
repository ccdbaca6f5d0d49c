#pragma once

#include "InputEvent.h"
#include "KeyCapabilities.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lumivane {

// The seat whose keyboards the tap holds: the one udev puts every device on that no rule gives to
// another, the pass-through keyboard made through uinput among them. Keys passed on reach this seat's
// session only, so the keyboards of another seat are never held for it.
constexpr std::string_view keyboardSeat = "seat0";

// One opened input device that the key tap reads, and may hold for itself.
class KeyDevice
{
public:
    virtual ~KeyDevice() = default;

    virtual std::string path() const = 0;
    virtual std::string name() const = 0;
    virtual const KeyCapabilities& capabilities() const = 0;
    // Readable when events wait; stays valid while the device is open.
    virtual int fd() const = 0;

    // Takes the device for this reader alone: no one else sees its events while held.
    virtual bool grab() = 0;
    // Lets every reader see the device's events again.
    virtual void release() = 0;
    virtual InputEventIO::ReadStatus read(std::vector<InputEvent>& out) = 0;
    // The keys held down now, as the device itself knows them; none when that cannot be asked.
    virtual std::optional<std::bitset<KEY_CNT>> heldKeys() const = 0;
    // Sends events to the device itself, as its lock lights; false when it cannot be written.
    virtual bool write(std::span<const InputEvent> /*events*/) { return false; }
};

// The keyboard that passes on the events the tap does not take.
class KeySink
{
public:
    virtual ~KeySink() = default;
    virtual const KeyCapabilities& capabilities() const = 0;
    // How long after it was made the desktop needs to have opened it; keys sent before would be lost.
    virtual std::chrono::milliseconds settleTime() const { return {}; }
    // Sends the events at once, in order; false when they could not all be sent.
    virtual bool write(std::span<const InputEvent> events) = 0;
    // Readable when the desktop sent the keyboard events of its own (the lock lights); -1 when none come.
    virtual int feedbackFd() const { return -1; }
    virtual InputEventIO::ReadStatus readFeedback(std::vector<InputEvent>& /*out*/)
    {
        return InputEventIO::ReadStatus::empty;
    }
};

// The input devices of the machine, as the key tap sees them.
class KeyDevices
{
public:
    virtual ~KeyDevices() = default;

    // The devices there are now, by path.
    virtual std::vector<std::string> devicePaths() = 0;
    // The seat the device belongs to, found without opening it; keyboardSeat when no rule gave it another,
    // empty while it is not known yet.
    virtual std::string seat(const std::string& path) = 0;
    // Opens one device; nothing when it cannot be read or is the tap's own pass-through keyboard.
    virtual std::unique_ptr<KeyDevice> open(const std::string& path) = 0;
    // Makes a pass-through keyboard that can send everything `capabilities` names; nothing when it
    // cannot be made.
    virtual std::unique_ptr<KeySink> createSink(const KeyCapabilities& capabilities) = 0;

    // Readable when devices may have come or gone, or their seats changed; -1 when changes are not
    // watched. Made on first call.
    virtual int changesFd() = 0;
    // Takes what made changesFd() readable.
    virtual void consumeChanges() = 0;

    // Until unwatchSuspendRequests(), a request from the terminal to stop the process (Ctrl+Z) makes the
    // returned descriptor readable instead of stopping the process, so that the keyboards can be let go
    // first; -1 when such requests are not watched.
    virtual int watchSuspendRequests() { return -1; }
    // Stops watching; a request not yet taken then stops the process as it asked.
    virtual void unwatchSuspendRequests() { }
    // Takes the request and stops the process as it asked; returns once the process is continued.
    virtual void suspend() { }
};

} // namespace Lumivane
