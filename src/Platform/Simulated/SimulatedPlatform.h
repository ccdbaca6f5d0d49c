#pragma once

#include "Platform.h"
#include "SimulatedAVServiceDirectory.h"
#include "VirtualClock.h"

namespace Lumivane {

// The simulated backend: virtual time and scriptable devices. Tests build one and hand it in.
class SimulatedPlatform final : public Platform
{
public:
    SimulatedPlatform();
    ~SimulatedPlatform() override;

    Clock& clock() override { return m_clock; }
    AVServiceDirectory& avServices() override { return m_avServices; }

    VirtualClock& virtualClock() { return m_clock; }
    SimulatedAVServiceDirectory& simulatedAVServices() { return m_avServices; }

private:
    VirtualClock m_clock;
    SimulatedAVServiceDirectory m_avServices;
};

} // namespace Lumivane
