/*
 * Keeps a scripted gamma ramp per display in memory, under one mutex, with counters for reads,
 * writes and restores. The calls of the GammaTables interface apply the scripted limits, while
 * ramp() looks straight at the stored tables. Counters are kept apart from the displays, so they
 * also cover unknown displays and outlast removal.
 */
#include "SimulatedGammaTables.h"

#include <algorithm>

namespace Lumivane {

bool SimulatedGammaTables::isAvailable() const
{
    const std::lock_guard lock(m_mutex);
    return m_available;
}

int SimulatedGammaTables::capacity(std::uint32_t display) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_displays.find(display);
    if (!m_available || it == m_displays.end())
        return 0;
    const Display& d = it->second;
    // A scripted 0 is reported as 0; only a negative value falls back to the red channel's length,
    // such as 256 for a 256-entry table.
    return d.capacity >= 0 ? d.capacity : static_cast<int>(d.ramp.red.size());
}

std::optional<GammaRamp> SimulatedGammaTables::read(std::uint32_t display, int capacity) const
{
    const std::lock_guard lock(m_mutex);
    // Counted before the checks, so reads that return nothing count too. The map is mutable
    // because this method is const.
    ++m_reads[display];
    const auto it = m_displays.find(display);
    if (!m_available || it == m_displays.end() || !it->second.readable || capacity <= 0)
        return std::nullopt;
    // Each channel as scripted, cut to the capacity asked for; channels of unequal length stay unequal,
    // so callers see what a misbehaving system would hand them.
    auto cut = [capacity](const std::vector<float>& table) {
        // A table of 256 entries read with capacity 100 gives its first 100; with capacity 1024 it
        // gives all 256.
        const auto count = std::min(table.size(), static_cast<std::size_t>(capacity));
        return std::vector<float>(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(count));
    };
    const GammaRamp& ramp = it->second.ramp;
    return GammaRamp { cut(ramp.red), cut(ramp.green), cut(ramp.blue) };
}

bool SimulatedGammaTables::write(std::uint32_t display, const GammaRamp& ramp)
{
    const std::lock_guard lock(m_mutex);
    // Counted before the checks, so refused writes count as well.
    ++m_writes[display];
    const auto it = m_displays.find(display);
    if (!m_available || it == m_displays.end() || it->second.refusing)
        return false;
    // Empty or unequal channels are rejected and the stored ramp stays as it was. The length is
    // not compared with the scripted capacity.
    if (ramp.red.empty() || ramp.green.size() != ramp.red.size() || ramp.blue.size() != ramp.red.size())
        return false;
    it->second.ramp = ramp;
    return true;
}

void SimulatedGammaTables::restoreSystemColours()
{
    const std::lock_guard lock(m_mutex);
    // Only the call is recorded; the stored ramps keep what was last written.
    ++m_restores;
}

std::optional<ScreenRange> SimulatedGammaTables::screenRange(std::uint32_t display) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_displays.find(display);
    // Depends only on the display being known, not on the availability flag.
    if (it == m_displays.end())
        return std::nullopt;
    return it->second.range;
}

void SimulatedGammaTables::setAvailable(bool available)
{
    const std::lock_guard lock(m_mutex);
    m_available = available;
}

void SimulatedGammaTables::addDisplay(std::uint32_t display, Display description)
{
    const std::lock_guard lock(m_mutex);
    m_displays.insert_or_assign(display, std::move(description));
}

void SimulatedGammaTables::removeDisplay(std::uint32_t display)
{
    const std::lock_guard lock(m_mutex);
    m_displays.erase(display);
}

void SimulatedGammaTables::setRefusing(std::uint32_t display, bool refusing)
{
    const std::lock_guard lock(m_mutex);
    // An unknown display is ignored here, not created.
    if (const auto it = m_displays.find(display); it != m_displays.end())
        it->second.refusing = refusing;
}

// Ignores availability and the readable flag and leaves the read count alone, so a test can look
// without disturbing what it measures.
std::optional<GammaRamp> SimulatedGammaTables::ramp(std::uint32_t display) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_displays.find(display);
    if (it == m_displays.end())
        return std::nullopt;
    return it->second.ramp;
}

int SimulatedGammaTables::readCount(std::uint32_t display) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_reads.find(display);
    return it == m_reads.end() ? 0 : it->second;
}

int SimulatedGammaTables::writeCount(std::uint32_t display) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_writes.find(display);
    return it == m_writes.end() ? 0 : it->second;
}

int SimulatedGammaTables::restoreCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_restores;
}

} // namespace Lumivane
