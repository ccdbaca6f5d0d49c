#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace Lumivane {

// One connection to the light sensors that a source reaches. Safe to call from any thread.
class LightSensorClient
{
public:
    virtual ~LightSensorClient() = default;

    // The sensors reached now, in the platform's order; empty when there are none or the answer made no
    // sense.
    virtual std::vector<QString> sensors() = 0;
    // A sensor's level in lux as the sensor reports it (not checked for sense); nothing when it gives no
    // reading in lux.
    virtual std::optional<double> lux(const QString& sensor) = 0;
};

} // namespace Lumivane
