#include "DrmDisplayID.h"

#include "SysfsAttribute.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace Lumivane {

std::uint32_t drmDisplayID(const QString& connectorPath)
{
    const std::optional<qint64> connectorID
        = readSysfsInteger(QDir(connectorPath).filePath(QStringLiteral("connector_id")));
    if (connectorID && *connectorID > 0 && *connectorID <= 0xFFFFFFFF)
        return static_cast<std::uint32_t>(*connectorID);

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

} // namespace Lumivane
