/*
 * Passes each request for a service on to a simulated platform, except that audio() and
 * gammaTables() return a real one where the caller supplied it. The choice is made for each of the
 * two separately, so real audio can run beside simulated gamma tables and the simulated clock.
 * Nothing is owned here.
 */
#pragma once

#include "Platform/Platform.h"
#include "Platform/Simulated/SimulatedPlatform.h"

namespace Lumivane::Testing {

// The simulated machine with one or two real services in place of its own: a real sound client, or a
// real X server's gamma tables. Both machines must outlive it.
class SimulatedPlatformWith final : public Platform
{
public:
    // A pointer left null means that the simulated service is used.
    struct Real
    {
        AudioSystem* audio = nullptr;
        GammaTables* gammaTables = nullptr;
    };

    SimulatedPlatformWith(SimulatedPlatform& simulated, Real real)
        : m_simulated(simulated)
        , m_real(real)
    { }

    Clock& clock() override { return m_simulated.clock(); }
    AVServiceDirectory& avServices() override { return m_simulated.avServices(); }
    DisplayList& displayList() override { return m_simulated.displayList(); }
    GammaTables& gammaTables() override
    {
        // With only audio set, gammaTables is null here and the simulated tables are returned,
        // while audio() gives the real client.
        return m_real.gammaTables ? *m_real.gammaTables : m_simulated.gammaTables();
    }
    Backlight& backlight() override { return m_simulated.backlight(); }
    LightSensor& lightSensor() override { return m_simulated.lightSensor(); }
    AudioSystem& audio() override { return m_real.audio ? *m_real.audio : m_simulated.audio(); }
    Processes& processes() override { return m_simulated.processes(); }
    InputAccess& inputAccess() override { return m_simulated.inputAccess(); }
    LoginItemService& loginItems() override { return m_simulated.loginItems(); }
    SessionEvents& sessionEvents() override { return m_simulated.sessionEvents(); }
    KeyHelperLauncher& keyHelper() override { return m_simulated.keyHelper(); }
    PointerPosition& pointerPosition() override { return m_simulated.pointerPosition(); }
    GlobalHotKeys& hotKeys() override { return m_simulated.hotKeys(); }
    DarkModeSwitch& darkModeSwitch() override { return m_simulated.darkModeSwitch(); }
    Screens& screens() override { return m_simulated.screens(); }

private:
    SimulatedPlatform& m_simulated;
    // Const, so a service cannot switch between real and simulated after construction, and
    // references handed out earlier stay consistent with later ones.
    const Real m_real;
};

} // namespace Lumivane::Testing
