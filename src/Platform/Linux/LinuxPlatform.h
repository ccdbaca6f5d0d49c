/*
 * Owns the Linux implementation of each service in the Platform interface and hands them out by
 * reference, so callers see only the abstract types. The objects are plain members: they are built
 * with the LinuxPlatform, and a reference taken from an accessor is good only while it lives. Some
 * members are given others in the constructor, which makes the order of declaration part of the
 * design.
 */
#pragma once

#include "DrmAVServiceDirectory.h"
#include "DrmDisplayList.h"
#include "EvdevInputAccess.h"
#include "LinuxLightSensor.h"
#include "LinuxScreens.h"
#include "LinuxSessionEvents.h"
#include "Platform.h"
#include "PortalDarkModeSwitch.h"
#include "ProcProcesses.h"
#include "PulseAudioSystem.h"
#include "RandRGammaTables.h"
#include "SpawnedKeyHelper.h"
#include "SysfsBacklight.h"
#include "SystemClock.h"
#include "XcbGlobalHotKeys.h"
#include "XcbPointerPosition.h"
#include "XdgAutostart.h"

namespace Lumivane {

// The real backend: the machine's clocks, sysfs, i2c-dev and the desktop's services.
class LinuxPlatform final : public Platform
{
public:
    LinuxPlatform();
    ~LinuxPlatform() override;

    Clock& clock() override { return m_clock; }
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

private:
    // Members are built in the order declared here, whatever the initializer list says, and
    // destroyed in reverse. The clock comes first because m_avServices is given it.
    SystemClock m_clock;
    DrmAVServiceDirectory m_avServices;
    DrmDisplayList m_displayList;
    RandRGammaTables m_gammaTables;
    SysfsBacklight m_backlight;
    LinuxLightSensor m_lightSensor;
    PulseAudioSystem m_audio;
    ProcProcesses m_processes;
    EvdevInputAccess m_inputAccess;
    XdgAutostart m_loginItems;
    LinuxSessionEvents m_sessionEvents;
    SpawnedKeyHelper m_keyHelper;
    XcbPointerPosition m_pointer;
    XcbGlobalHotKeys m_hotKeys;
    PortalDarkModeSwitch m_darkMode;
    // Keeps references to m_displayList and m_pointer, so it has to stay below both: it is then
    // built after them and destroyed before them.
    LinuxScreens m_screens;
};

} // namespace Lumivane
