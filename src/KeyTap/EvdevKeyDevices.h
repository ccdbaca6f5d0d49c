#pragma once

#include "KeyDevices.h"
#include "UniqueFd.h"

#include <csignal>
#include <string>

namespace Lumivane {

// The kernel's event devices under /dev/input, held with EVIOCGRAB, and a uinput keyboard that passes
// keys on. Every descriptor is opened close-on-exec, so no child process keeps a device held.
class EvdevKeyDevices final : public KeyDevices
{
public:
    // `devices` stands for /dev and `udevData` for udev's record of the devices; tests point them elsewhere.
    explicit EvdevKeyDevices(std::string devices = "/dev", std::string udevData = "/run/udev/data");
    ~EvdevKeyDevices() override;

    // The name of the pass-through keyboard, which the tap never holds itself.
    static std::string sinkName();
    // How long the desktop needs after the pass-through keyboard was made before it reads it.
    static std::chrono::milliseconds sinkSettleTime();

    std::vector<std::string> devicePaths() override;
    std::string seat(const std::string& path) override;
    std::unique_ptr<KeyDevice> open(const std::string& path) override;
    std::unique_ptr<KeySink> createSink(const KeyCapabilities& capabilities) override;
    int changesFd() override;
    void consumeChanges() override;
    // Ctrl+Z (SIGTSTP) while watched; the process stops with SIGSTOP once the keyboards are let go. A run
    // under its caller's own user, whom nothing keeps from stopping it, lets go first this way; a
    // process that ignores SIGTSTP is not watched.
    int watchSuspendRequests() override;
    void unwatchSuspendRequests() override;
    void suspend() override;

private:
    std::string m_devices;
    std::string m_udevData;
    UniqueFd m_changes;
    bool m_changesTried = false;
    UniqueFd m_suspendRead;
    UniqueFd m_suspendWrite;
    struct sigaction m_previousSuspend
    {
    };
};

} // namespace Lumivane
