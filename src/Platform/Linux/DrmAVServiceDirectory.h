#pragma once

#include "AVServiceDirectory.h"
#include "Clock.h"

#include <QString>

namespace Lumivane {

// External monitors' DDC/CI links: connected DRM connectors that are not built-in panels and that have
// a DDC adapter, reached through i2c-dev. Only those adapters are ever opened; no other bus is looked at.
//
// The directory reads <root>/sys and <root>/dev, so that tests can point it at a fixture tree.
class DrmAVServiceDirectory final : public AVServiceDirectory
{
public:
    explicit DrmAVServiceDirectory(Clock& clock, QString root = QStringLiteral("/"));

    // The i2c-dev driver is loaded: its device class is registered (<root>/sys/class/i2c-dev), which
    // holds whether or not udev has made the /dev nodes yet.
    bool isAvailable() const override;
    // With i2c-dev loaded, every external connector's DDC adapter is within reach.
    bool canReachMonitorBuses() const override;
    bool hasHDMIBridge() const override { return false; }
    // Sorted by connector name; the registry path is <root>/sys/class/drm/<connector>.
    std::vector<AVServiceEntry> externalServices() const override;

private:
    Clock& m_clock;
    const QString m_root;
};

} // namespace Lumivane
