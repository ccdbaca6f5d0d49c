/*
 * Answers each query from the connector folders as they are now: connectors() lists them, and the
 * public methods filter that list by sysfs attributes. The root is the sole state, so two calls
 * can differ after a hotplug. onlineDisplays and isAsleep both number a display through
 * drmDisplayID, which lets a number from the first find its connector in the second.
 */
#include "DrmDisplayList.h"

#include "DrmDisplayID.h"
#include "SysfsAttribute.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace Lumivane {

namespace {

bool hasAttribute(const QString& connectorPath, const char* attribute, QByteArrayView expected)
{
    const std::optional<QByteArray> text
        = readSysfsAttribute(connectorPath + QLatin1Char('/') + QLatin1String(attribute));
    // An attribute that cannot be read counts as a mismatch, so a connector without a readable
    // "enabled" is not listed as online.
    return text && *text == expected;
}

// Only a regular file is read, and only up to the size of the largest EDID: a damaged tree cannot make
// the read block or grow without bound.
QByteArray readEDID(const QString& connectorPath)
{
    const QString path = connectorPath + QStringLiteral("/edid");
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(DrmDisplayList::maximumEDIDSize);
    // A read that fails partway gives an empty array, not the bytes read so far.
    return file.error() == QFileDevice::NoError ? bytes : QByteArray();
}

} // namespace

DrmDisplayList::DrmDisplayList(QString root)
    : m_root(std::move(root))
{ }

std::vector<DrmDisplayList::Connector> DrmDisplayList::connectors() const
{
    static const QRegularExpression pattern(QStringLiteral("^card([0-9]{1,6})-[A-Za-z0-9-]+$"));
    const QDir drm(QDir::cleanPath(QDir(m_root).filePath(QStringLiteral("sys/class/drm"))));
    QStringList names = drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // This sort is case-sensitive, capitals first: "card0-VGA-1" comes before "card0-eDP-1".
    names.sort();

    std::vector<Connector> found;
    for (const QString& name : std::as_const(names)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            found.push_back({ name, drm.filePath(name), match.captured(1).toUInt() });
    }
    return found;
}

std::vector<ListedDisplay> DrmDisplayList::onlineDisplays() const
{
    std::vector<ListedDisplay> displays;
    for (const Connector& connector : connectors()) {
        // A connected output the desktop has switched off is not online.
        if (!isConnectorConnected(connector.path) || !hasAttribute(connector.path, "enabled", "enabled"))
            continue;
        displays.push_back({ drmDisplayID(connector.path), connector.card, isBuiltInConnector(connector.name),
            connector.path, readEDID(connector.path), std::nullopt });
    }
    return displays;
}

std::vector<LinkEDID> DrmDisplayList::linkEDIDs() const
{
    std::vector<LinkEDID> edids;
    for (const Connector& connector : connectors()) {
        // "enabled" is not asked here, so a monitor that is plugged in but switched off by the
        // desktop still has its EDID listed.
        if (isBuiltInConnector(connector.name) || !isConnectorConnected(connector.path))
            continue;
        edids.push_back({ connector.path, readEDID(connector.path) });
    }
    return edids;
}

bool DrmDisplayList::isAsleep(std::uint32_t number) const
{
    for (const Connector& connector : connectors()) {
        // The status test comes first because drmDisplayID may have to open the card's device to
        // learn the id.
        if (!isConnectorConnected(connector.path) || drmDisplayID(connector.path) != number)
            continue;
        // "On" when driven; "Off", "Standby" and "Suspend" when powered down. Unreadable tells nothing.
        const std::optional<QByteArray> dpms = readSysfsAttribute(connector.path + QStringLiteral("/dpms"));
        return dpms && !dpms->isEmpty() && *dpms != "On";
    }
    // A number that no connected connector has counts as awake.
    return false;
}

} // namespace Lumivane
