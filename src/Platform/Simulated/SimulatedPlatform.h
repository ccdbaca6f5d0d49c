#pragma once

#include "Platform.h"
#include "SimulatedAVServiceDirectory.h"
#include "SimulatedBacklight.h"
#include "SimulatedGammaTables.h"
#include "SimulatedLightSensor.h"
#include "SimulatedSessionEvents.h"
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
    Backlight& backlight() override { return m_backlight; }
    LightSensor& lightSensor() override { return m_lightSensor; }
    SessionEvents& sessionEvents() override { return m_sessionEvents; }

    VirtualClock& virtualClock() { return m_clock; }
    SimulatedAVServiceDirectory& simulatedAVServices() { return m_avServices; }
    SimulatedGammaTables& simulatedGammaTables() { return m_gammaTables; }
    SimulatedBacklight& simulatedBacklight() { return m_backlight; }
    SimulatedLightSensor& simulatedLightSensor() { return m_lightSensor; }
    SimulatedSessionEvents& simulatedSessionEvents() { return m_sessionEvents; }

private:
    VirtualClock m_clock;
    SimulatedAVServiceDirectory m_avServices;
    SimulatedGammaTables m_gammaTables;
    SimulatedBacklight m_backlight;
    SimulatedLightSensor m_lightSensor;
    SimulatedSessionEvents m_sessionEvents;
};

} // namespace Lumivane
