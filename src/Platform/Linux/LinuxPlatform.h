#pragma once

#include "DrmAVServiceDirectory.h"
#include "LinuxLightSensor.h"
#include "LinuxSessionEvents.h"
#include "Platform.h"
#include "RandRGammaTables.h"
#include "SysfsBacklight.h"
#include "SystemClock.h"

namespace Lumivane {

// The real backend: the machine's clocks, sysfs, i2c-dev and the desktop's services.
class LinuxPlatform final : public Platform
{
public:
    LinuxPlatform();
    ~LinuxPlatform() override;

    Clock& clock() override { return m_clock; }
    AVServiceDirectory& avServices() override { return m_avServices; }
    GammaTables& gammaTables() override { return m_gammaTables; }
    Backlight& backlight() override { return m_backlight; }
    LightSensor& lightSensor() override { return m_lightSensor; }
    SessionEvents& sessionEvents() override { return m_sessionEvents; }

private:
    SystemClock m_clock;
    DrmAVServiceDirectory m_avServices;
    RandRGammaTables m_gammaTables;
    SysfsBacklight m_backlight;
    LinuxLightSensor m_lightSensor;
    LinuxSessionEvents m_sessionEvents;
};

} // namespace Lumivane
