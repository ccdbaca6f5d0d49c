#include "DrmAVServiceDirectory.h"

#include "DrmDisplayID.h"
#include "I2CDevLink.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>

namespace Lumivane {

namespace {

std::optional<int> adapterNumber(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^i2c-(\\d{1,6})$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

// The connector's DDC adapter: the one its "ddc" link names, or else an i2c-N child, which DisplayPort
// connectors have for their AUX channel. Only the adapter's number is taken from sysfs, so the node
// opened is always <root>/dev/i2c-N.
std::optional<int> ddcAdapter(const QString& connectorPath)
{
    const QFileInfo ddc(connectorPath + QStringLiteral("/ddc"));
    if (ddc.isSymLink())
        return adapterNumber(QFileInfo(ddc.symLinkTarget()).fileName());
    const QStringList children
        = QDir(connectorPath)
              .entryList({ QStringLiteral("i2c-*") }, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& child : children) {
        if (const auto number = adapterNumber(child))
            return number;
    }
    return std::nullopt;
}

} // namespace

DrmAVServiceDirectory::DrmAVServiceDirectory(Clock& clock, QString root)
    : m_clock(clock)
    , m_root(std::move(root))
{ }

bool DrmAVServiceDirectory::isAvailable() const
{
    return QFileInfo(QDir(m_root).filePath(QStringLiteral("sys/class/i2c-dev"))).isDir();
}

bool DrmAVServiceDirectory::canReachMonitorBuses() const
{
    return isAvailable();
}

std::vector<AVServiceEntry> DrmAVServiceDirectory::externalServices() const
{
    if (!isAvailable())
        return {};

    static const QRegularExpression connectorPattern(QStringLiteral("^card\\d+-.+$"));
    const QDir drm(QDir::cleanPath(QDir(m_root).filePath(QStringLiteral("sys/class/drm"))));
    QStringList names = drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    names.sort();

    std::vector<AVServiceEntry> services;
    for (const QString& name : std::as_const(names)) {
        // Built-in panels are set through the backlight, never over DDC/CI.
        if (!connectorPattern.match(name).hasMatch() || isBuiltInConnector(name))
            continue;
        const QString path = drm.filePath(name);
        if (!isConnectorConnected(path))
            continue;
        const std::optional<int> adapter = ddcAdapter(path);
        if (!adapter)
            continue;
        services.push_back(
            { path, std::make_shared<I2CDevLink>(path, m_root, *adapter, m_clock), std::nullopt });
    }
    return services;
}

} // namespace Lumivane
