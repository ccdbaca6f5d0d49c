#pragma once

#include "LightSensorClient.h"

#include <memory>

namespace Lumivane {

// The ambient light sensors and the lid. A platform may reach its sensors in several ways (sources), in
// order of preference. Safe to call from any thread.
class LightSensor
{
public:
    virtual ~LightSensor() = default;

    // How many sources the platform has; 0 when it has no way to reach a sensor at all.
    virtual int sourceCount() const = 0;
    // A client of the source at index; nothing when the source cannot be reached now.
    virtual std::unique_ptr<LightSensorClient> connect(int source) = 0;
    // The lid is known to be closed.
    virtual bool lidClosed() = 0;
};

} // namespace Lumivane
