#pragma once

#include "I2CLink.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace Lumivane {

// One external monitor's DDC/CI endpoint as the platform finds it.
struct AVServiceEntry
{
    // Stable path of the service (on Linux the DRM connector's sysfs path).
    QString registryPath;
    std::shared_ptr<I2CLink> link;
    // Provider class of the service's parent, when the platform has one; decides the route.
    std::optional<QString> parentProviderClass;
};

// Finds the external monitors' DDC/CI links.
class AVServiceDirectory
{
public:
    virtual ~AVServiceDirectory() = default;

    // The platform's I2C calls are there (on Linux: the i2c-dev driver is loaded).
    virtual bool isAvailable() const = 0;
    // The machine can reach an external monitor's own bus at all; when false, a display without a
    // link is explained by the machine, not by the port.
    virtual bool canReachMonitorBuses() const = 0;
    // Any service, external or not, sits behind the built-in HDMI-port bridge.
    virtual bool hasHDMIBridge() const = 0;
    // The external services, in the platform's order, read afresh on every call.
    virtual std::vector<AVServiceEntry> externalServices() const = 0;
};

} // namespace Lumivane
