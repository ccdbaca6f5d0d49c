#pragma once

#include "AVServiceDirectory.h"

namespace Lumivane {

// External monitors' DDC/CI links: connected DRM connectors with a DDC adapter, reached through i2c-dev.
class DrmAVServiceDirectory final : public AVServiceDirectory
{
public:
    bool isAvailable() const override { return false; }
    bool canReachMonitorBuses() const override { return false; }
    bool hasHDMIBridge() const override { return false; }
    std::vector<AVServiceEntry> externalServices() const override { return {}; }
};

} // namespace Lumivane
