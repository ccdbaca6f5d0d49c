#include "SensorProxyLightClient.h"

#include "DBusCall.h"

#include <QDBusMessage>
#include <QMetaType>
#include <utility>

namespace Lumivane {

namespace {

const QString proxyPath = QStringLiteral("/net/hadess/SensorProxy");
const QString proxyInterface = QStringLiteral("net.hadess.SensorProxy");

QDBusMessage proxyCall(const QString& method)
{
    return QDBusMessage::createMethodCall(
        SensorProxyLightClient::serviceName(), proxyPath, proxyInterface, method);
}

} // namespace

QString SensorProxyLightClient::serviceName()
{
    return QStringLiteral("net.hadess.SensorProxy");
}

SensorProxyLightClient::SensorProxyLightClient(
    QDBusConnection systemBus, std::chrono::milliseconds callTimeout)
    : m_bus(std::move(systemBus))
    , m_timeout(callTimeout)
{ }

SensorProxyLightClient::~SensorProxyLightClient()
{
    // Not waited for: the proxy also drops the claim when our connection closes.
    if (!m_claimedOwner.isEmpty() && m_bus.isConnected())
        m_bus.send(proxyCall(QStringLiteral("ReleaseLight")));
}

bool SensorProxyLightClient::claim()
{
    const std::optional<QString> owner = dbusNameOwner(m_bus, serviceName(), m_timeout);
    if (!owner)
        return false;
    const std::lock_guard guard(m_mutex);
    if (*owner == m_claimedOwner)
        return true;
    if (!callDBus(m_bus, proxyCall(QStringLiteral("ClaimLight")), QString(), m_timeout))
        return false;
    m_claimedOwner = *owner;
    m_claimUnread = true;
    return true;
}

bool SensorProxyLightClient::offersLight(const QVariantMap& properties)
{
    const QVariant hasLight = properties.value(QStringLiteral("HasAmbientLight"));
    return hasLight.metaType().id() == QMetaType::Bool && hasLight.toBool() && claim();
}

std::vector<QString> SensorProxyLightClient::sensors()
{
    const std::optional<QVariantMap> properties
        = dbusProperties(m_bus, serviceName(), proxyPath, proxyInterface, m_timeout);
    if (!properties || !offersLight(*properties))
        return {};
    return { serviceName() };
}

std::optional<double> SensorProxyLightClient::lux(const QString& sensor)
{
    if (sensor != serviceName())
        return std::nullopt;
    const std::optional<QVariantMap> properties
        = dbusProperties(m_bus, serviceName(), proxyPath, proxyInterface, m_timeout);
    // Without our claim the proxy does not measure, and its last level may be long stale.
    if (!properties || !offersLight(*properties))
        return std::nullopt;
    {
        // Nor has it measured for us by the first read after the claim: a restarted proxy still shows
        // its level from before.
        const std::lock_guard guard(m_mutex);
        if (std::exchange(m_claimUnread, false))
            return std::nullopt;
    }
    // "vendor" levels have no fixed scale, so they cannot be read as room light.
    const QVariant unit = properties->value(QStringLiteral("LightLevelUnit"));
    const QVariant level = properties->value(QStringLiteral("LightLevel"));
    if (unit.metaType().id() != QMetaType::QString || unit.toString() != QLatin1String("lux")
        || level.metaType().id() != QMetaType::Double)
        return std::nullopt;
    return level.toDouble();
}

} // namespace Lumivane
