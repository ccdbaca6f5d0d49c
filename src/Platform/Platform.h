#pragma once

#include <memory>

namespace Lumivane {

class AVServiceDirectory;
class Backlight;
class Clock;
class DarkModeSwitch;
class DisplayList;
class GammaTables;
class GlobalHotKeys;
class LightSensor;
class AudioSystem;
class InputAccess;
class KeyHelperLauncher;
class LoginItemService;
class PointerPosition;
class Processes;
class Screens;
class SessionEvents;

// The platform services one process uses, from one backend: the Linux one or the simulated one.
class Platform
{
public:
    virtual ~Platform() = default;

    virtual Clock& clock() = 0;
    virtual AVServiceDirectory& avServices() = 0;
    virtual DisplayList& displayList() = 0;
    virtual GammaTables& gammaTables() = 0;
    virtual Backlight& backlight() = 0;
    virtual LightSensor& lightSensor() = 0;
    virtual AudioSystem& audio() = 0;
    virtual Processes& processes() = 0;
    virtual InputAccess& inputAccess() = 0;
    virtual LoginItemService& loginItems() = 0;
    virtual SessionEvents& sessionEvents() = 0;
    virtual KeyHelperLauncher& keyHelper() = 0;
    virtual PointerPosition& pointerPosition() = 0;
    // Lives on the main thread.
    virtual GlobalHotKeys& hotKeys() = 0;
    virtual DarkModeSwitch& darkModeSwitch() = 0;
    virtual Screens& screens() = 0;

    // The backend named by LUMIVANE_PLATFORM: "simulated" selects the simulated one, anything else
    // the Linux one.
    static std::unique_ptr<Platform> create();
};

} // namespace Lumivane
