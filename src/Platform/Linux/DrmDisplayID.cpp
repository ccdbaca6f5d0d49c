#include "DrmDisplayID.h"

#include "DrmConnectorID.h"
#include "SysfsAttribute.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace Lumivane {

namespace {

// The card's device node beside the sysfs tree the connector is in: <root>/dev/dri/cardN for
// <root>/sys/class/drm/cardN-NAME. Nothing for a tree not laid out that way.
std::optional<std::pair<QString, QString>> deviceNodeAndName(const QString& connectorPath)
{
    static const QRegularExpression pattern(QStringLiteral("^(.*)/sys/class/drm/card([0-9]+)-([^/]+)$"));
    const QRegularExpressionMatch match = pattern.match(QDir::cleanPath(connectorPath));
    if (!match.hasMatch())
        return std::nullopt;
    return std::pair { match.captured(1) + QStringLiteral("/dev/dri/card") + match.captured(2),
        match.captured(3) };
}

} // namespace

std::uint32_t drmDisplayID(const QString& connectorPath)
{
    const std::optional<qint64> connectorID
        = readSysfsInteger(QDir(connectorPath).filePath(QStringLiteral("connector_id")));
    if (connectorID && *connectorID > 0 && *connectorID <= 0xFFFFFFFF)
        return static_cast<std::uint32_t>(*connectorID);
    // Older kernels show no connector_id in sysfs; the device still knows it.
    if (const auto node = deviceNodeAndName(connectorPath)) {
        if (const std::optional<std::uint32_t> objectID = drmConnectorObjectID(node->first, node->second))
            return *objectID;
    }

    std::uint32_t hash = 2166136261u;
    for (const char byte : QFileInfo(connectorPath).fileName().toUtf8()) {
        hash ^= static_cast<std::uint8_t>(byte);
        hash *= 16777619u;
    }
    return hash;
}

bool isBuiltInConnector(const QString& connectorName)
{
    static const QRegularExpression builtIn(QStringLiteral("^card[0-9]+-(eDP|LVDS|DSI)-[0-9]+$"));
    return builtIn.match(connectorName).hasMatch();
}

bool isConnectorConnected(const QString& connectorPath)
{
    return readSysfsAttribute(connectorPath + QStringLiteral("/status")) == QByteArray("connected");
}

} // namespace Lumivane
