#pragma once

#include "LightSensorClient.h"

#include <QDBusConnection>
#include <chrono>
#include <mutex>

namespace Lumivane {

// The light sensor that iio-sensor-proxy serves on the system bus. The sensor is claimed before it is
// read (the proxy only measures for claimants) and claimed again when the proxy was restarted; a level
// counts only while its unit is lux, and never the one read first after a claim.
class SensorProxyLightClient final : public LightSensorClient
{
public:
    static QString serviceName();

    SensorProxyLightClient(QDBusConnection systemBus, std::chrono::milliseconds callTimeout);
    ~SensorProxyLightClient() override;

    std::vector<QString> sensors() override;
    std::optional<double> lux(const QString& sensor) override;

private:
    // The proxy has a light sensor and holds our claim on it.
    bool offersLight(const QVariantMap& properties);
    bool claim();

    QDBusConnection m_bus;
    std::chrono::milliseconds m_timeout;
    std::mutex m_mutex;
    // The proxy instance that holds our claim.
    QString m_claimedOwner;
    // No level has been read since the claim was made.
    bool m_claimUnread = false;
};

} // namespace Lumivane
