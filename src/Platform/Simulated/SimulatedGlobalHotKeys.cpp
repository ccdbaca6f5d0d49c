/*
 * Keeps hot keys in a plain list and reports scripted presses through the pressed signal; there is
 * no lock around this state.
 */
#include "SimulatedGlobalHotKeys.h"

#include <algorithm>

namespace Lumivane {

GlobalHotKeys::Registration SimulatedGlobalHotKeys::registerHotKey(
    HotKeyID id, std::uint32_t keysym, KeyModifiers modifiers)
{
    // Dropped before any check, so an id whose new registration fails is left with no hot key at
    // all.
    unregisterHotKey(id);
    if (!m_available)
        return Registration::unavailable;
    const Combo combo { keysym, modifiers };
    if (std::find(m_heldElsewhere.begin(), m_heldElsewhere.end(), combo) != m_heldElsewhere.end())
        return Registration::taken;
    m_registered.emplace_back(id, combo);
    return Registration::registered;
}

void SimulatedGlobalHotKeys::unregisterHotKey(HotKeyID id)
{
    std::erase_if(m_registered, [&](const auto& entry) { return entry.first == id; });
}

void SimulatedGlobalHotKeys::press(Combo combo)
{
    // The ids are collected first because a receiver of pressed may register or unregister, which
    // would invalidate a loop over m_registered.
    std::vector<HotKeyID> ids;
    for (const auto& [id, registered] : m_registered) {
        if (registered == combo)
            ids.push_back(id);
    }
    for (const HotKeyID id : ids)
        Q_EMIT pressed(id);
}

} // namespace Lumivane
