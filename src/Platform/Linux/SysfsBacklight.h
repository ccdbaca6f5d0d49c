#pragma once

#include "Backlight.h"

#include <QDBusConnection>
#include <QString>
#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace Lumivane {

class UeventMonitor;
struct Uevent;

// The built-in panel's backlight under /sys/class/backlight. Levels are set through logind's
// Session.SetBrightness on the system bus, which needs no root and keeps a background session off the
// panel; a direct write of the sysfs file is the fallback only where logind or its method is missing. Change
// notices come from the kernel's backlight "change" events.
//
// Only a built-in connector's display (eDP, LVDS, DSI) has a backlight here: the device attached to its
// connector, otherwise the machine's preferred one (firmware, then platform, then raw).
class SysfsBacklight final : public Backlight
{
public:
    using MonitorFactory = std::function<std::unique_ptr<UeventMonitor>()>;

    // sysfsRoot is "/sys" on a real machine. The event monitor is opened on first use, on the thread that
    // registers for changes; a factory answering nothing leaves change notices off.
    SysfsBacklight(QString sysfsRoot, QDBusConnection systemBus, std::chrono::milliseconds callTimeout,
        MonitorFactory monitorFactory);
    ~SysfsBacklight() override;

    bool isAvailable() const override;
    std::optional<bool> canChangeBrightness(std::uint32_t displayID) const override;
    std::optional<float> brightness(std::uint32_t displayID) const override;
    bool setBrightness(std::uint32_t displayID, float level) override;
    // The kernel announces every change itself.
    void announceBrightness(std::uint32_t, float) override { }
    bool hasChangeNotices() override;
    bool registerForChanges(std::uint32_t displayID, ChangeNotice notice) override;
    void unregisterForChanges(std::uint32_t displayID) override;

private:
    struct Device
    {
        QString name;
        QString path;
        qint64 maxBrightness = 0;
    };
    struct Registration
    {
        QString deviceName;
        ChangeNotice notice;
    };

    std::optional<Device> deviceFor(std::uint32_t displayID) const;
    std::optional<Device> device(const QString& name) const;
    static std::optional<float> level(const Device& device);
    enum class LogindAnswer
    {
        done,
        refused,
        absent
    };
    LogindAnswer setThroughLogind(const Device& device, qint64 value) const;
    void deliver(const Uevent& event);

    QString m_root;
    QDBusConnection m_bus;
    std::chrono::milliseconds m_timeout;
    MonitorFactory m_monitorFactory;
    bool m_monitorOpened = false;
    std::unique_ptr<UeventMonitor> m_monitor;
    std::map<std::uint32_t, Registration> m_registrations;
};

} // namespace Lumivane
