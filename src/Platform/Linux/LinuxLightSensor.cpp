/*
 * Picks the source of ambient light readings and tells whether the lid is closed. connect turns a
 * source number into a client: 0 is the sensor proxy on the system bus, 1 the IIO devices in
 * sysfs. The bus and the call timeout serve both the proxy and the lid query.
 */
#include "LinuxLightSensor.h"

#include "DBusCall.h"
#include "IioLightClient.h"
#include "SensorProxyLightClient.h"

#include <QFileInfo>
#include <QMetaType>

namespace Lumivane {

LinuxLightSensor::LinuxLightSensor(
    QString sysfsRoot, QDBusConnection systemBus, std::chrono::milliseconds callTimeout)
    : m_root(std::move(sysfsRoot))
    , m_bus(std::move(systemBus))
    , m_timeout(callTimeout)
{ }

std::unique_ptr<LightSensorClient> LinuxLightSensor::connect(int source)
{
    switch (source) {
    case 0:
        // Without the proxy on the bus there is nothing to claim; it may start later.
        if (!dbusNameOwner(m_bus, SensorProxyLightClient::serviceName(), m_timeout))
            return nullptr;
        return std::make_unique<SensorProxyLightClient>(m_bus, m_timeout);
    case 1: {
        const QString devices = m_root + QStringLiteral("/bus/iio/devices");
        if (!QFileInfo(devices).isDir())
            return nullptr;
        return std::make_unique<IioLightClient>(devices);
    }
    // An unknown number gives null, just as an absent source does.
    default:
        return nullptr;
    }
}

bool LinuxLightSensor::lidClosed()
{
    const std::optional<QVariant> closed = dbusProperty(m_bus, QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("LidClosed"), m_timeout);
    // No answer, or one that is not a boolean, counts as an open lid.
    return closed && closed->metaType().id() == QMetaType::Bool && closed->toBool();
}

} // namespace Lumivane
