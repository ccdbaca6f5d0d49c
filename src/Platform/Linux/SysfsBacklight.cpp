/*
 * Turns a display number into a backlight device folder, then reads, sets and watches the level
 * there as a fraction of the device's maximum. Reading, setting and registering look the device up
 * afresh through deviceFor(), so a device that appears or goes is noticed at the next call.
 * Setting asks logind first and writes the brightness file only when logind or its method is
 * absent. For notices, registerForChanges() opens the event monitor and keeps the device's name,
 * by which deliver() later picks the receivers of a kernel event.
 */
#include "SysfsBacklight.h"

#include "DrmDisplayID.h"
#include "SysfsAttribute.h"
#include "UeventMonitor.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>

namespace Lumivane {

namespace {

// Accepts connector folders such as "card1-eDP-1" and turns down the bare "card1" of the graphics
// card itself, which sits in the same class folder.
const QRegularExpression& connectorName()
{
    static const QRegularExpression name(QStringLiteral("^card[0-9]+-.+$"));
    return name;
}

// The kernel's advice: a firmware interface over a platform one over raw registers.
int typeRank(const QString& devicePath)
{
    // An unreadable type becomes empty text and ranks last with 3, so such a device can still be
    // chosen when nothing better exists.
    const QByteArray type = readSysfsAttribute(devicePath + QStringLiteral("/type")).value_or(QByteArray());
    if (type == "firmware")
        return 0;
    if (type == "platform")
        return 1;
    if (type == "raw")
        return 2;
    return 3;
}

// Sorted by name, so choices among equals do not depend on the order in which the folder is read.
// A missing folder gives an empty list.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

// logind resolves this path to the caller's own session, so no session id has to be looked up
// first.
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/auto");

// Errors that mean there is no logind, or one too old to set brightness. An unknown session object is
// not one of them: it is logind's answer to a caller without a session.
bool isAbsenceError(const QString& name)
{
    static const QStringList absence {
        QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
        QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
    };
    return absence.contains(name);
}

// The id in a session's Seat property, a (so) structure; empty for a session without a seat.
QString seatOf(const QVariantMap& session)
{
    const QVariant seat = session.value(QStringLiteral("Seat"));
    // A structure nested in a property map arrives as a QDBusArgument still to be unpacked; a
    // missing property fails this test as well.
    if (!seat.canConvert<QDBusArgument>())
        return {};
    const QDBusArgument argument = seat.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::StructureType)
        return {};
    QString id;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> id >> path;
    argument.endStructure();
    return id;
}

} // namespace

SysfsBacklight::SysfsBacklight(QString sysfsRoot, QDBusConnection systemBus,
    std::chrono::milliseconds callTimeout, MonitorFactory monitorFactory)
    : m_root(std::move(sysfsRoot))
    , m_bus(std::move(systemBus))
    , m_timeout(callTimeout)
    , m_monitorFactory(std::move(monitorFactory))
{ }

// Defined here because destroying m_monitor needs the complete UeventMonitor, which the header
// only declares.
SysfsBacklight::~SysfsBacklight() = default;

std::optional<SysfsBacklight::Device> SysfsBacklight::device(const QString& name) const
{
    // Names come from the class folder's own listing; a separator would lead elsewhere.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return std::nullopt;
    const QString path = m_root + QStringLiteral("/class/backlight/") + name;
    const std::optional<qint64> maximum = readSysfsInteger(path + QStringLiteral("/max_brightness"));
    // The maximum is the divisor in level() and the scale in setBrightness(), so a device without
    // a positive one is treated as not there.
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
    // An external display ends here, before the fallback below could hand it the panel's
    // backlight.
    if (connector.isEmpty() || !isBuiltInConnector(connector))
        return std::nullopt;

    // Class entries are symbolic links into the device tree, so both sides are resolved before
    // they are compared. A backlight that resolves to ".../card1-eDP-1/intel_backlight" has the
    // parent ".../card1-eDP-1", which is what the connector's own link resolves to.
    const QString connectorPath = QFileInfo(drm + connector).canonicalFilePath();
    const QString backlights = m_root + QStringLiteral("/class/backlight/");
    std::vector<std::pair<int, Device>> others;
    for (const QString& entry : entries(backlights)) {
        const std::optional<Device> candidate = device(entry);
        if (!candidate)
            continue;
        const QFileInfo parent(QFileInfo(QFileInfo(candidate->path).canonicalFilePath()).path());
        // A connector that cannot be resolved has an empty path, which must not count as a match.
        if (!connectorPath.isEmpty() && parent.filePath() == connectorPath)
            return candidate;
        // A backlight that belongs to another connector is another display's.
        if (connectorName().match(parent.fileName()).hasMatch())
            continue;
        others.emplace_back(typeRank(candidate->path), *candidate);
    }
    if (others.empty())
        return std::nullopt;
    // A stable sort keeps the name order within a rank: devices a, b and c with ranks 2, 1 and 1
    // become b, c, a, and b is chosen.
    std::stable_sort(
        others.begin(), others.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return others.front().second;
}

std::optional<float> SysfsBacklight::level(const Device& device)
{
    const std::optional<qint64> value = readSysfsInteger(device.path + QStringLiteral("/brightness"));
    if (!value)
        return std::nullopt;
    // Divided as double and narrowed only at the end; 300 of 1200 gives 0.25.
    return static_cast<float>(static_cast<double>(*value) / static_cast<double>(device.maxBrightness));
}

bool SysfsBacklight::isAvailable() const
{
    // Asks only whether the machine has a backlight device at all; whether a given display has one
    // is for deviceFor() to say.
    return !entries(m_root + QStringLiteral("/class/backlight")).isEmpty();
}

// False means the level cannot be set, nothing means that logind gave no usable answer. The order
// of the checks follows setBrightness(): the file's own permission counts only where logind would
// not be the one to write.
std::optional<bool> SysfsBacklight::canChangeBrightness(std::uint32_t displayID) const
{
    const std::optional<Device> found = deviceFor(displayID);
    if (!found)
        return false;
    const bool writable = QFileInfo(found->path + QStringLiteral("/brightness")).isWritable();
    if (!m_bus.isConnected())
        return writable;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), sessionPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    call << QStringLiteral("org.freedesktop.login1.Session");
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, static_cast<int>(m_timeout.count()));
    // The signature is checked first because the cast below takes the first argument and expects a
    // property map in it.
    if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QStringLiteral("a{sv}")) {
        // logind sets the level only for a session on a seat that is in the foreground.
        const auto session = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
        return session.value(QStringLiteral("Active")).toBool() && !seatOf(session).isEmpty();
    }
    if (reply.type() != QDBusMessage::ErrorMessage)
        return std::nullopt;
    if (isAbsenceError(reply.errorName()))
        return writable;
    // Silence tells nothing about permission, so the answer stays open instead of becoming a no.
    if (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.NoReply")
        || reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.Timeout"))
        return std::nullopt;
    // No session of ours: logind refuses every level we would set.
    return false;
}

std::optional<float> SysfsBacklight::brightness(std::uint32_t displayID) const
{
    const std::optional<Device> found = deviceFor(displayID);
    if (!found)
        return std::nullopt;
    return level(*found);
}

SysfsBacklight::LogindAnswer SysfsBacklight::setThroughLogind(const Device& device, qint64 value) const
{
    // Counts as absent, so setBrightness() goes on to the file.
    if (!m_bus.isConnected())
        return LogindAnswer::absent;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), sessionPath,
        QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("SetBrightness"));
    // The cast makes the level an unsigned 32-bit argument, as the method's signature demands; a
    // qint64 would be sent as another type.
    call << QStringLiteral("backlight") << device.name << static_cast<quint32>(value);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, static_cast<int>(m_timeout.count()));
    if (reply.type() == QDBusMessage::ReplyMessage)
        return LogindAnswer::done;
    // Only a missing service or method leaves the file to us. A refusal (a session in the background, or
    // one without a seat) stands, and after a timeout logind may still write later than we would.
    return isAbsenceError(reply.errorName()) ? LogindAnswer::absent : LogindAnswer::refused;
}

bool SysfsBacklight::setBrightness(std::uint32_t displayID, float level)
{
    const std::optional<Device> found = deviceFor(displayID);
    // NaN would pass through the clamp unchanged, and lround() has no defined result for it.
    if (!found || std::isnan(level))
        return false;
    const double clamped = std::clamp(static_cast<double>(level), 0.0, 1.0);
    // With a maximum of 937, a level of 0.5 gives 468.5 and is rounded to 469; a level of 1.7 is
    // first clamped to 1 and gives 937.
    const auto value = static_cast<qint64>(std::lround(clamped * static_cast<double>(found->maxBrightness)));
    switch (setThroughLogind(*found, value)) {
    case LogindAnswer::done:
        return true;
    case LogindAnswer::refused:
        return false;
    case LogindAnswer::absent:
        break;
    }
    return writeSysfsAttribute(found->path + QStringLiteral("/brightness"), QByteArray::number(value));
}

bool SysfsBacklight::hasChangeNotices()
{
    if (!m_monitorOpened) {
        // Set before the factory runs, so opening is tried once and a failure stays the answer for
        // this object's lifetime.
        m_monitorOpened = true;
        if (m_monitorFactory)
            m_monitor = m_monitorFactory();
        if (m_monitor) {
            // The monitor is also the context object, so the connection ends with it.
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
    // A second registration for the same display replaces the first. The device name is fixed at
    // this point and is not looked up again when events arrive.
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

    // The level is read back from sysfs once for all receivers. If the device is gone or
    // unreadable by now, the notices still go out, with no "value" in the details.
    QVariantMap details;
    if (const std::optional<Device> found = device(name)) {
        if (const std::optional<float> current = level(*found))
            details.insert(QStringLiteral("value"), static_cast<double>(*current));
    }
    for (const auto& [displayID, notice] : receivers)
        notice(displayID, details);
}

} // namespace Lumivane
