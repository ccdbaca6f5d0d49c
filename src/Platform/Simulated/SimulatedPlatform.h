/*
 * Owns one simulated device of each kind and hands it out twice: through the Platform interface
 * for the code under test, and through a simulated accessor with the concrete type for the script
 * that drives it. Both return the same member, so a change made through one side shows on the
 * other. The clock is the exception, since clock() and virtualClock() can be different objects.
 */
#pragma once

#include "Platform.h"
#include "SimulatedAVServiceDirectory.h"
#include "SimulatedAudioSystem.h"
#include "SimulatedBacklight.h"
#include "SimulatedDarkModeSwitch.h"
#include "SimulatedDisplayList.h"
#include "SimulatedGammaTables.h"
#include "SimulatedGlobalHotKeys.h"
#include "SimulatedInputAccess.h"
#include "SimulatedKeyDevices.h"
#include "SimulatedKeyHelper.h"
#include "SimulatedLightSensor.h"
#include "SimulatedLoginItemService.h"
#include "SimulatedPointerPosition.h"
#include "SimulatedProcesses.h"
#include "SimulatedScreens.h"
#include "SimulatedSessionEvents.h"
#include "VirtualClock.h"

namespace Lumivane {

// The simulated backend: virtual time and scriptable devices. Tests build one and hand it in.
class SimulatedPlatform final : public Platform
{
public:
    enum class Time
    {
        // Every clock() reading and pause on the virtual clock: tests.
        virtualTime,
        // clock() is the machine's own, so that a simulated process that runs for ever neither spins
        // through its timers nor races ahead; the monitors keep the virtual clock for their replies.
        systemTime,
    };

    explicit SimulatedPlatform(Time time = Time::virtualTime);
    ~SimulatedPlatform() override;

    // Gives the machine's clock when the platform was built with Time::systemTime, and the virtual
    // clock otherwise.
    Clock& clock() override;
    AVServiceDirectory& avServices() override { return m_avServices; }
    DisplayList& displayList() override { return m_displayList; }
    GammaTables& gammaTables() override { return m_gammaTables; }
    Backlight& backlight() override { return m_backlight; }
    LightSensor& lightSensor() override { return m_lightSensor; }
    AudioSystem& audio() override { return m_audio; }
    Processes& processes() override { return m_processes; }
    InputAccess& inputAccess() override { return m_inputAccess; }
    LoginItemService& loginItems() override { return m_loginItems; }
    SessionEvents& sessionEvents() override { return m_sessionEvents; }
    KeyHelperLauncher& keyHelper() override { return m_keyHelper; }
    PointerPosition& pointerPosition() override { return m_pointer; }
    GlobalHotKeys& hotKeys() override { return m_hotKeys; }
    DarkModeSwitch& darkModeSwitch() override { return m_darkMode; }
    Screens& screens() override { return m_screens; }

    // Returns the virtual clock in either mode. Under Time::systemTime, advancing it does not move
    // clock(), but it still governs monitors that were built on it.
    VirtualClock& virtualClock() { return m_clock; }
    SimulatedAVServiceDirectory& simulatedAVServices() { return m_avServices; }
    SimulatedDisplayList& simulatedDisplayList() { return m_displayList; }
    SimulatedGammaTables& simulatedGammaTables() { return m_gammaTables; }
    SimulatedBacklight& simulatedBacklight() { return m_backlight; }
    SimulatedLightSensor& simulatedLightSensor() { return m_lightSensor; }
    SimulatedAudioSystem& simulatedAudio() { return m_audio; }
    SimulatedProcesses& simulatedProcesses() { return m_processes; }
    SimulatedInputAccess& simulatedInputAccess() { return m_inputAccess; }
    SimulatedLoginItemService& simulatedLoginItems() { return m_loginItems; }
    SimulatedSessionEvents& simulatedSessionEvents() { return m_sessionEvents; }
    SimulatedKeyDevices& simulatedKeyDevices() { return m_keyDevices; }
    SimulatedKeyHelper& simulatedKeyHelper() { return m_keyHelper; }
    SimulatedPointerPosition& simulatedPointer() { return m_pointer; }
    SimulatedGlobalHotKeys& simulatedHotKeys() { return m_hotKeys; }
    SimulatedDarkModeSwitch& simulatedDarkMode() { return m_darkMode; }
    SimulatedScreens& simulatedScreens() { return m_screens; }

private:
    // Declared first and so destroyed last: a SimulatedMonitor keeps a reference to its clock, and
    // the services below can hold monitors. A monitor shared beyond the platform must not be used
    // once the platform is gone.
    VirtualClock m_clock;
    // Null in virtual time; clock() takes that as the sign to use m_clock.
    std::unique_ptr<Clock> m_systemClock;
    SimulatedAVServiceDirectory m_avServices;
    SimulatedDisplayList m_displayList;
    SimulatedGammaTables m_gammaTables;
    SimulatedBacklight m_backlight;
    SimulatedLightSensor m_lightSensor;
    SimulatedAudioSystem m_audio;
    SimulatedProcesses m_processes;
    SimulatedInputAccess m_inputAccess;
    SimulatedLoginItemService m_loginItems;
    SimulatedSessionEvents m_sessionEvents;
    SimulatedKeyDevices m_keyDevices;
    // Built from m_keyDevices, which must stay declared above it, because members are initialised
    // in declaration order.
    SimulatedKeyHelper m_keyHelper { m_keyDevices };
    SimulatedPointerPosition m_pointer;
    SimulatedGlobalHotKeys m_hotKeys;
    SimulatedDarkModeSwitch m_darkMode;
    // Built from m_pointer, so the pointer has to be declared earlier, whatever order the
    // initialisers suggest.
    SimulatedScreens m_screens { m_pointer };
};

} // namespace Lumivane
