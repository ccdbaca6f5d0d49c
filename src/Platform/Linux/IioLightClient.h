#pragma once

#include "LightSensorClient.h"

#include <QString>

namespace Lumivane {

// Light sensors read straight from the IIO subsystem's sysfs files (in_illuminance_*), in lux.
class IioLightClient final : public LightSensorClient
{
public:
    // devicesFolder is "/sys/bus/iio/devices" on a real machine.
    explicit IioLightClient(QString devicesFolder);

    // The IIO devices with an illuminance channel, by device number.
    std::vector<QString> sensors() override;
    // The processed reading where the driver gives one, else (raw + offset) × scale.
    std::optional<double> lux(const QString& sensor) override;

private:
    QString m_folder;
};

} // namespace Lumivane
