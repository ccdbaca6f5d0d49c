/*
 * Answers queries about external monitors' links from flags and a list that the setters script,
 * with one mutex around each call. The lock spans a single call, so two queries in a row can
 * straddle a change. The three flags do not affect one another.
 */
#include "SimulatedAVServiceDirectory.h"

#include <algorithm>

namespace Lumivane {

bool SimulatedAVServiceDirectory::isAvailable() const
{
    std::lock_guard lock(m_mutex);
    return m_available;
}

bool SimulatedAVServiceDirectory::canReachMonitorBuses() const
{
    std::lock_guard lock(m_mutex);
    return m_canReach;
}

bool SimulatedAVServiceDirectory::hasHDMIBridge() const
{
    std::lock_guard lock(m_mutex);
    return m_hasBridge;
}

std::vector<AVServiceEntry> SimulatedAVServiceDirectory::externalServices() const
{
    std::lock_guard lock(m_mutex);
    // Being unavailable hides the entries without dropping them: setAvailable(true) brings the
    // same list back.
    if (!m_available)
        return {};
    return m_services;
}

void SimulatedAVServiceDirectory::setAvailable(bool available)
{
    std::lock_guard lock(m_mutex);
    m_available = available;
}

void SimulatedAVServiceDirectory::setCanReachMonitorBuses(bool canReach)
{
    std::lock_guard lock(m_mutex);
    m_canReach = canReach;
}

void SimulatedAVServiceDirectory::setHasHDMIBridge(bool hasBridge)
{
    std::lock_guard lock(m_mutex);
    m_hasBridge = hasBridge;
}

void SimulatedAVServiceDirectory::addService(AVServiceEntry entry)
{
    std::lock_guard lock(m_mutex);
    m_services.push_back(std::move(entry));
}

void SimulatedAVServiceDirectory::removeService(const QString& registryPath)
{
    std::lock_guard lock(m_mutex);
    // Removes every entry with this path, as addService() does not turn duplicates away; an
    // unknown path changes nothing.
    std::erase_if(m_services, [&](const AVServiceEntry& e) { return e.registryPath == registryPath; });
}

void SimulatedAVServiceDirectory::clear()
{
    std::lock_guard lock(m_mutex);
    m_services.clear();
}

} // namespace Lumivane
