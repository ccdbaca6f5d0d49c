/*
 * Holds the scripted state in plain fields under one mutex, mutable so that the const queries can
 * lock it too. A new object is available and can reach the monitor buses, but has no bridge and no
 * services until they are set.
 */
#pragma once

#include "AVServiceDirectory.h"

#include <mutex>

namespace Lumivane {

// A scripted list of external monitors' links.
class SimulatedAVServiceDirectory final : public AVServiceDirectory
{
public:
    bool isAvailable() const override;
    bool canReachMonitorBuses() const override;
    bool hasHDMIBridge() const override;
    std::vector<AVServiceEntry> externalServices() const override;

    void setAvailable(bool available);
    void setCanReachMonitorBuses(bool canReach);
    void setHasHDMIBridge(bool hasBridge);
    void addService(AVServiceEntry entry);
    void removeService(const QString& registryPath);
    void clear();

private:
    mutable std::mutex m_mutex;
    bool m_available = true;
    bool m_canReach = true;
    bool m_hasBridge = false;
    std::vector<AVServiceEntry> m_services;
};

} // namespace Lumivane
