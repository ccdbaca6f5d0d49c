#include "LinuxPlatform.h"

#include "UeventMonitor.h"

#include <chrono>

namespace Lumivane {

namespace {

// Long enough for a busy system service, short enough that a hung one never stalls the caller for long.
constexpr std::chrono::milliseconds systemCallTimeout(2000);

} // namespace

LinuxPlatform::LinuxPlatform()
    : m_avServices(m_clock, QStringLiteral("/"))
    , m_displayList(QStringLiteral("/"))
    , m_gammaTables(RandRGammaTables::sessionDisplay())
    , m_backlight(QStringLiteral("/sys"), QDBusConnection::systemBus(), systemCallTimeout,
          &UeventMonitor::openKernelEvents)
    , m_lightSensor(QStringLiteral("/sys"), QDBusConnection::systemBus(), systemCallTimeout)
    , m_sessionEvents(QDBusConnection::systemBus(), QDBusConnection::sessionBus(), systemCallTimeout)
    , m_pointer(XcbGlobalHotKeys::sessionDisplay())
    , m_hotKeys(XcbGlobalHotKeys::sessionDisplay())
    , m_darkMode(QDBusConnection::sessionBus(), PortalDarkModeSwitch::Options {})
    , m_screens(m_displayList, m_pointer)
{ }

LinuxPlatform::~LinuxPlatform() = default;

} // namespace Lumivane
