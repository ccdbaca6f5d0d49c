#pragma once

#include "KeyHelperLauncher.h"
#include "SimulatedSessionGate.h"

#include <QStringList>
#include <mutex>

namespace Lumivane {

class KeyDevices;
class KeyHelper;

// The key helper's own code run on a thread of this process, against the given devices and a simulated
// login manager, spoken to over a socket pair as the real helper is.
class SimulatedKeyHelper final : public KeyHelperLauncher
{
public:
    explicit SimulatedKeyHelper(KeyDevices& devices);
    ~SimulatedKeyHelper() override;

    SimulatedKeyHelper(const SimulatedKeyHelper&) = delete;
    SimulatedKeyHelper& operator=(const SimulatedKeyHelper&) = delete;

    std::unique_ptr<Connection> launch() override;

    SimulatedSessionGate& session() { return m_session; }
    // The devices the running helper holds now; none when none runs.
    QStringList heldDevices() const;
    int launches() const;

private:
    class Running;
    friend class Running;

    KeyDevices& m_devices;
    SimulatedSessionGate m_session;
    mutable std::mutex m_mutex;
    const KeyHelper* m_running = nullptr;
    int m_launches = 0;
};

} // namespace Lumivane
