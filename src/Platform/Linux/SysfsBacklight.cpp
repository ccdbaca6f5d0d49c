#include "SysfsBacklight.h"

#include "DBusCall.h"
#include "DrmDisplayID.h"
#include "SysfsAttribute.h"
#include "UeventMonitor.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>

namespace Lumivane {

namespace {

const QRegularExpression& connectorName()
{
    static const QRegularExpression name(QStringLiteral("^card[0-9]+-.+$"));
    return name;
}

// The kernel's advice: a firmware interface over a platform one over raw registers.
int typeRank(const QString& devicePath)
{
    const QByteArray type = readSysfsAttribute(devicePath + QStringLiteral("/type")).value_or(QByteArray());
    if (type == "firmware")
        return 0;
    if (type == "platform")
        return 1;
    if (type == "raw")
        return 2;
    return 3;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

} // namespace

SysfsBacklight::SysfsBacklight(QString sysfsRoot, QDBusConnection systemBus,
    std::chrono::milliseconds callTimeout, MonitorFactory monitorFactory)
    : m_root(std::move(sysfsRoot))
    , m_bus(std::move(systemBus))
    , m_timeout(callTimeout)
    , m_monitorFactory(std::move(monitorFactory))
{ }

SysfsBacklight::~SysfsBacklight() = default;

std::optional<SysfsBacklight::Device> SysfsBacklight::device(const QString& name) const
{
    // Names come from the class folder's own listing; a separator would lead elsewhere.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return std::nullopt;
    const QString path = m_root + QStringLiteral("/class/backlight/") + name;
    const std::optional<qint64> maximum = readSysfsInteger(path + QStringLiteral("/max_brightness"));
    if (!maximum || *maximum <= 0)
        return std::nullopt;
    return Device { name, path, *maximum };
}

std::optional<SysfsBacklight::Device> SysfsBacklight::deviceFor(std::uint32_t displayID) const
{
    const QString drm = m_root + QStringLiteral("/class/drm/");
    QString connector;
    for (const QString& entry : entries(drm)) {
        if (connectorName().match(entry).hasMatch() && drmDisplayID(drm + entry) == displayID) {
            connector = entry;
            break;
        }
    }
    if (connector.isEmpty() || !isBuiltInConnector(connector))
        return std::nullopt;

    const QString connectorPath = QFileInfo(drm + connector).canonicalFilePath();
    const QString backlights = m_root + QStringLiteral("/class/backlight/");
    std::vector<std::pair<int, Device>> others;
    for (const QString& entry : entries(backlights)) {
        const std::optional<Device> candidate = device(entry);
        if (!candidate)
            continue;
        const QFileInfo parent(QFileInfo(QFileInfo(candidate->path).canonicalFilePath()).path());
        if (!connectorPath.isEmpty() && parent.filePath() == connectorPath)
            return candidate;
        // A backlight that belongs to another connector is another display's.
        if (connectorName().match(parent.fileName()).hasMatch())
            continue;
        others.emplace_back(typeRank(candidate->path), *candidate);
    }
    if (others.empty())
        return std::nullopt;
    std::stable_sort(
        others.begin(), others.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return others.front().second;
}

std::optional<float> SysfsBacklight::level(const Device& device)
{
    const std::optional<qint64> value = readSysfsInteger(device.path + QStringLiteral("/brightness"));
    if (!value)
        return std::nullopt;
    return static_cast<float>(static_cast<double>(*value) / static_cast<double>(device.maxBrightness));
}

bool SysfsBacklight::isAvailable() const
{
    return !entries(m_root + QStringLiteral("/class/backlight")).isEmpty();
}

std::optional<bool> SysfsBacklight::canChangeBrightness(std::uint32_t displayID) const
{
    const std::optional<Device> found = deviceFor(displayID);
    if (!found)
        return false;
    if (QFileInfo(found->path + QStringLiteral("/brightness")).isWritable())
        return true;
    return dbusNameOwner(m_bus, QStringLiteral("org.freedesktop.login1"), m_timeout).has_value();
}

std::optional<float> SysfsBacklight::brightness(std::uint32_t displayID) const
{
    const std::optional<Device> found = deviceFor(displayID);
    if (!found)
        return std::nullopt;
    return level(*found);
}

bool SysfsBacklight::setThroughLogind(const Device& device, qint64 value) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1/session/auto"),
        QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("SetBrightness"));
    call << QStringLiteral("backlight") << device.name << static_cast<quint32>(value);
    return callDBus(m_bus, call, QString(), m_timeout).has_value();
}

bool SysfsBacklight::setBrightness(std::uint32_t displayID, float level)
{
    const std::optional<Device> found = deviceFor(displayID);
    if (!found || std::isnan(level))
        return false;
    const double clamped = std::clamp(static_cast<double>(level), 0.0, 1.0);
    const auto value = static_cast<qint64>(std::lround(clamped * static_cast<double>(found->maxBrightness)));
    if (setThroughLogind(*found, value))
        return true;
    return writeSysfsAttribute(found->path + QStringLiteral("/brightness"), QByteArray::number(value));
}

bool SysfsBacklight::hasChangeNotices()
{
    if (!m_monitorOpened) {
        m_monitorOpened = true;
        if (m_monitorFactory)
            m_monitor = m_monitorFactory();
        if (m_monitor) {
            QObject::connect(m_monitor.get(), &UeventMonitor::eventReceived, m_monitor.get(),
                [this](const Uevent& event) { deliver(event); });
        }
    }
    return m_monitor != nullptr;
}

bool SysfsBacklight::registerForChanges(std::uint32_t displayID, ChangeNotice notice)
{
    if (!hasChangeNotices())
        return false;
    const std::optional<Device> found = deviceFor(displayID);
    if (!found)
        return false;
    m_registrations[displayID] = Registration { found->name, std::move(notice) };
    return true;
}

void SysfsBacklight::unregisterForChanges(std::uint32_t displayID)
{
    m_registrations.erase(displayID);
}

void SysfsBacklight::deliver(const Uevent& event)
{
    if (event.subsystem != "backlight" || event.action != "change")
        return;
    const QString name = QString::fromUtf8(event.deviceName());

    // Copied first: a notice may change the registrations.
    std::vector<std::pair<std::uint32_t, ChangeNotice>> receivers;
    for (const auto& [displayID, registration] : m_registrations) {
        if (registration.deviceName == name)
            receivers.emplace_back(displayID, registration.notice);
    }
    if (receivers.empty())
        return;

    QVariantMap details;
    if (const std::optional<Device> found = device(name)) {
        if (const std::optional<float> current = level(*found))
            details.insert(QStringLiteral("value"), static_cast<double>(*current));
    }
    for (const auto& [displayID, notice] : receivers)
        notice(displayID, details);
}

} // namespace Lumivane
