#pragma once

#include "Platform.h"
#include "SimulatedAVServiceDirectory.h"
#include "SimulatedGammaTables.h"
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
    GammaTables& gammaTables() override { return m_gammaTables; }

    VirtualClock& virtualClock() { return m_clock; }
    SimulatedAVServiceDirectory& simulatedAVServices() { return m_avServices; }
    SimulatedGammaTables& simulatedGammaTables() { return m_gammaTables; }

private:
    VirtualClock m_clock;
    SimulatedAVServiceDirectory m_avServices;
    SimulatedGammaTables m_gammaTables;
};

} // namespace Lumivane
