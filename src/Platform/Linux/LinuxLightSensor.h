#pragma once

#include "LightSensor.h"

#include <QDBusConnection>
#include <QString>
#include <chrono>

namespace Lumivane {

// The light sensor through iio-sensor-proxy on the system bus (source 0), else straight from IIO sysfs
// (source 1); the lid state from logind's LidClosed.
class LinuxLightSensor final : public LightSensor
{
public:
    // sysfsRoot is "/sys" on a real machine.
    LinuxLightSensor(QString sysfsRoot, QDBusConnection systemBus, std::chrono::milliseconds callTimeout);

    int sourceCount() const override { return 2; }
    std::unique_ptr<LightSensorClient> connect(int source) override;
    bool lidClosed() override;

private:
    QString m_root;
    QDBusConnection m_bus;
    std::chrono::milliseconds m_timeout;
};

} // namespace Lumivane
