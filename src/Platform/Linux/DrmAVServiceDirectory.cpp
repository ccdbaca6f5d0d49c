/*
 * Builds the monitor links by walking the connector folders under the root and making an
 * I2CDevLink for each connected external connector whose adapter number can be read. Both
 * availability answers rest on one test for the i2c-dev class, and without it the list is empty.
 * Nothing is cached, so a second call reads sysfs afresh and makes new link objects.
 */
#include "DrmAVServiceDirectory.h"

#include "DrmDDCAdapter.h"
#include "DrmDisplayID.h"
#include "I2CDevLink.h"

#include <QDir>
#include <QRegularExpression>

namespace Lumivane {

DrmAVServiceDirectory::DrmAVServiceDirectory(Clock& clock, QString root)
    : m_clock(clock)
    , m_root(std::move(root))
{ }

bool DrmAVServiceDirectory::isAvailable() const
{
    return isI2CDevLoaded(m_root);
}

bool DrmAVServiceDirectory::canReachMonitorBuses() const
{
    return isAvailable();
}

std::vector<AVServiceEntry> DrmAVServiceDirectory::externalServices() const
{
    if (!isAvailable())
        return {};

    // A connector folder has a dash after the card's digits: "card0-DP-1" passes, while the card's
    // own folder "card0" does not.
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
        // Only the adapter's number is taken from sysfs, so the node opened is always <root>/dev/i2c-N.
        const std::optional<int> adapter = drmDDCAdapter(path);
        if (!adapter)
            continue;
        services.push_back(
            { path, std::make_shared<I2CDevLink>(path, m_root, *adapter, m_clock), std::nullopt });
    }
    return services;
}

} // namespace Lumivane
