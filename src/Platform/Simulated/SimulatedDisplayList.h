#pragma once

#include "DisplayList.h"

#include <mutex>
#include <set>

namespace Lumivane {

// Scripted online displays with any numbers, EDIDs and locations, and scripted link EDIDs.
class SimulatedDisplayList final : public DisplayList
{
public:
    std::vector<ListedDisplay> onlineDisplays() const override;
    std::vector<LinkEDID> linkEDIDs() const override;
    bool isAsleep(std::uint32_t number) const override;

    // Lists the display after the others, or replaces the one with its number in place.
    void addDisplay(ListedDisplay display);
    void removeDisplay(std::uint32_t number);
    // Adds or replaces the EDID of the connector behind a link.
    void setLinkEDID(const QString& registryPath, const QByteArray& edid);
    void removeLinkEDID(const QString& registryPath);
    void setAsleep(std::uint32_t number, bool asleep);
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<ListedDisplay> m_displays;
    std::vector<LinkEDID> m_linkEDIDs;
    std::set<std::uint32_t> m_asleep;
};

} // namespace Lumivane
