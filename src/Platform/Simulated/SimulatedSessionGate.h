#pragma once

#include "KeyHelper/SessionGate.h"

#include <mutex>

namespace Lumivane {

// A login manager whose one session comes to the front and leaves it when told.
class SimulatedSessionGate final : public SessionGate
{
public:
    SimulatedSessionGate();
    ~SimulatedSessionGate() override;

    SimulatedSessionGate(const SimulatedSessionGate&) = delete;
    SimulatedSessionGate& operator=(const SimulatedSessionGate&) = delete;

    // None: the caller has no session of its own.
    void setActive(std::optional<bool> active);

    std::optional<bool> isActive() override;
    int changesFd() override;
    bool consumeChanges() override;

private:
    std::mutex m_mutex;
    std::optional<bool> m_active = true;
    const int m_changes;
};

} // namespace Lumivane
