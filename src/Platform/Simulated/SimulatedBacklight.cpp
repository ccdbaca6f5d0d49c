/*
 * Plays a brightness service from two maps behind one mutex: panels with their level and scripted
 * refusals, and the change notice registered for each display. Set requests and announcements are
 * appended to logs, which the getters return as copies. A change from outside stores the new level
 * first and then goes through postNotice, which looks the receiver up under the lock but calls it
 * after unlocking. The availability flag is only reported: no other method consults it, so panels
 * go on answering while it is false.
 */
#include "SimulatedBacklight.h"

namespace Lumivane {

bool SimulatedBacklight::isAvailable() const
{
    const std::lock_guard guard(m_mutex);
    return m_available;
}

std::optional<bool> SimulatedBacklight::canChangeBrightness(std::uint32_t displayID) const
{
    const std::lock_guard guard(m_mutex);
    const auto panel = m_panels.find(displayID);
    // An unknown display gets a definite false, while an empty answer can only come from a known
    // panel scripted with setCanChange.
    if (panel == m_panels.end())
        return false;
    return panel->second.canChange;
}

std::optional<float> SimulatedBacklight::brightness(std::uint32_t displayID) const
{
    const std::lock_guard guard(m_mutex);
    const auto panel = m_panels.find(displayID);
    if (panel == m_panels.end() || panel->second.readFails)
        return std::nullopt;
    return panel->second.level;
}

bool SimulatedBacklight::setBrightness(std::uint32_t displayID, float level)
{
    const std::lock_guard guard(m_mutex);
    // Logged before the checks, so requests for unknown panels and refused ones show up in
    // setRequests as well.
    m_setRequests.emplace_back(displayID, level);
    const auto panel = m_panels.find(displayID);
    if (panel == m_panels.end() || panel->second.setFails)
        return false;
    // The level is stored as given, without clamping, and no notice is posted for it.
    panel->second.level = level;
    return true;
}

void SimulatedBacklight::announceBrightness(std::uint32_t displayID, float level)
{
    const std::lock_guard guard(m_mutex);
    // While announcing is off the call is dropped, not kept for later.
    if (m_announces)
        m_announcements.emplace_back(displayID, level);
}

bool SimulatedBacklight::hasChangeNotices()
{
    const std::lock_guard guard(m_mutex);
    return m_changeNotices;
}

bool SimulatedBacklight::registerForChanges(std::uint32_t displayID, ChangeNotice notice)
{
    const std::lock_guard guard(m_mutex);
    const auto panel = m_panels.find(displayID);
    if (!m_changeNotices || panel == m_panels.end() || panel->second.registrationFails)
        return false;
    // One notice per display: registering again replaces the earlier one.
    m_registrations[displayID] = std::move(notice);
    return true;
}

void SimulatedBacklight::unregisterForChanges(std::uint32_t displayID)
{
    const std::lock_guard guard(m_mutex);
    m_registrations.erase(displayID);
}

void SimulatedBacklight::setAvailable(bool available)
{
    const std::lock_guard guard(m_mutex);
    m_available = available;
}

void SimulatedBacklight::setChangeNoticesAvailable(bool available)
{
    const std::lock_guard guard(m_mutex);
    // Gates new registrations only; those already made stay and postNotice still reaches them.
    m_changeNotices = available;
}

void SimulatedBacklight::setAnnounces(bool announces)
{
    const std::lock_guard guard(m_mutex);
    m_announces = announces;
}

void SimulatedBacklight::addPanel(std::uint32_t displayID, float level)
{
    const std::lock_guard guard(m_mutex);
    // Replaces the whole panel, so earlier refusals return to their defaults. A registration lives
    // in the other map and survives.
    m_panels[displayID] = Panel { .level = level };
}

void SimulatedBacklight::removePanel(std::uint32_t displayID)
{
    const std::lock_guard guard(m_mutex);
    m_panels.erase(displayID);
    // The registration goes with the panel, so a panel added again under this number has to be
    // registered for again.
    m_registrations.erase(displayID);
}

void SimulatedBacklight::setCanChange(std::uint32_t displayID, std::optional<bool> canChange)
{
    const std::lock_guard guard(m_mutex);
    // The index operator creates a missing panel at level 0, so scripting an unknown display also
    // adds it; the three setters below do the same.
    m_panels[displayID].canChange = canChange;
}

void SimulatedBacklight::setReadFails(std::uint32_t displayID, bool fails)
{
    const std::lock_guard guard(m_mutex);
    m_panels[displayID].readFails = fails;
}

void SimulatedBacklight::setSetFails(std::uint32_t displayID, bool fails)
{
    const std::lock_guard guard(m_mutex);
    m_panels[displayID].setFails = fails;
}

void SimulatedBacklight::setRegistrationFails(std::uint32_t displayID, bool fails)
{
    const std::lock_guard guard(m_mutex);
    m_panels[displayID].registrationFails = fails;
}

std::optional<float> SimulatedBacklight::panelLevel(std::uint32_t displayID) const
{
    const std::lock_guard guard(m_mutex);
    const auto panel = m_panels.find(displayID);
    if (panel == m_panels.end())
        return std::nullopt;
    return panel->second.level;
}

std::vector<std::pair<std::uint32_t, float>> SimulatedBacklight::setRequests() const
{
    const std::lock_guard guard(m_mutex);
    return m_setRequests;
}

std::vector<std::pair<std::uint32_t, float>> SimulatedBacklight::announcements() const
{
    const std::lock_guard guard(m_mutex);
    return m_announcements;
}

std::vector<std::uint32_t> SimulatedBacklight::registeredDisplays() const
{
    const std::lock_guard guard(m_mutex);
    std::vector<std::uint32_t> displays;
    for (const auto& [displayID, notice] : m_registrations)
        displays.push_back(displayID);
    return displays;
}

bool SimulatedBacklight::postNotice(std::uint32_t displayID, const QVariantMap& details)
{
    // A copy, so that the callable stays alive even if the receiver replaces or removes its own
    // registration during the call.
    ChangeNotice notice;
    {
        const std::lock_guard guard(m_mutex);
        const auto registration = m_registrations.find(displayID);
        if (registration == m_registrations.end())
            return false;
        notice = registration->second;
    }
    // Outside the lock: the receiver may register again.
    notice(displayID, details);
    return true;
}

bool SimulatedBacklight::changeFromOutside(std::uint32_t displayID, float level)
{
    {
        const std::lock_guard guard(m_mutex);
        const auto panel = m_panels.find(displayID);
        if (panel == m_panels.end())
            return false;
        // The block ends here because postNotice takes the same mutex. The level stays changed
        // even when nobody is registered and the result is false.
        panel->second.level = level;
    }
    return postNotice(displayID, { { QStringLiteral("value"), static_cast<double>(level) } });
}

} // namespace Lumivane
