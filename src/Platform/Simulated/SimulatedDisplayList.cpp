/*
 * Serves scripted displays, link EDIDs and sleep marks from three collections under one mutex,
 * handing lists out as copies. Sleep marks are kept by number, apart from the display list, and
 * count only while that number is listed.
 */
#include "SimulatedDisplayList.h"

#include <algorithm>

namespace Lumivane {

std::vector<ListedDisplay> SimulatedDisplayList::onlineDisplays() const
{
    std::lock_guard lock(m_mutex);
    return m_displays;
}

std::vector<LinkEDID> SimulatedDisplayList::linkEDIDs() const
{
    std::lock_guard lock(m_mutex);
    return m_linkEDIDs;
}

bool SimulatedDisplayList::isAsleep(std::uint32_t number) const
{
    std::lock_guard lock(m_mutex);
    const bool listed = std::any_of(
        m_displays.cbegin(), m_displays.cend(), [&](const ListedDisplay& d) { return d.number == number; });
    // A mark set before its display is added takes effect once the display is listed.
    return listed && m_asleep.contains(number);
}

void SimulatedDisplayList::addDisplay(ListedDisplay display)
{
    std::lock_guard lock(m_mutex);
    const auto found = std::find_if(m_displays.begin(), m_displays.end(),
        [&](const ListedDisplay& d) { return d.number == display.number; });
    // Replacing in place keeps the display's position in the list.
    if (found != m_displays.end())
        *found = std::move(display);
    else
        m_displays.push_back(std::move(display));
}

void SimulatedDisplayList::removeDisplay(std::uint32_t number)
{
    std::lock_guard lock(m_mutex);
    // The sleep mark is left alone, so a display added again under this number is still asleep
    // until setAsleep or clear removes the mark.
    std::erase_if(m_displays, [&](const ListedDisplay& d) { return d.number == number; });
}

void SimulatedDisplayList::setLinkEDID(const QString& registryPath, const QByteArray& edid)
{
    std::lock_guard lock(m_mutex);
    const auto found = std::find_if(m_linkEDIDs.begin(), m_linkEDIDs.end(),
        [&](const LinkEDID& e) { return e.registryPath == registryPath; });
    // The path identifies the entry, so each path has at most one EDID.
    if (found != m_linkEDIDs.end())
        found->edid = edid;
    else
        m_linkEDIDs.push_back({ registryPath, edid });
}

void SimulatedDisplayList::removeLinkEDID(const QString& registryPath)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_linkEDIDs, [&](const LinkEDID& e) { return e.registryPath == registryPath; });
}

void SimulatedDisplayList::setAsleep(std::uint32_t number, bool asleep)
{
    std::lock_guard lock(m_mutex);
    if (asleep)
        m_asleep.insert(number);
    else
        m_asleep.erase(number);
}

void SimulatedDisplayList::clear()
{
    std::lock_guard lock(m_mutex);
    m_displays.clear();
    m_linkEDIDs.clear();
    m_asleep.clear();
}

} // namespace Lumivane
