#pragma once

#include "GammaTables.h"

#include <map>
#include <mutex>

namespace Lumivane {

// Scripted displays with gamma tables in memory. Writes take any tables whose channels have one
// length, as a system without fixed table sizes does; every read and write is counted.
class SimulatedGammaTables final : public GammaTables
{
public:
    struct Display
    {
        GammaRamp ramp {};
        // Entries per channel reported; -1 reports the length of the red channel.
        int capacity = -1;
        bool readable = true;
        bool refusing = false;
        ScreenRange range {};
    };

    bool isAvailable() const override;
    int capacity(std::uint32_t display) const override;
    std::optional<GammaRamp> read(std::uint32_t display, int capacity) const override;
    bool write(std::uint32_t display, const GammaRamp& ramp) override;
    void restoreSystemColours() override;
    std::optional<ScreenRange> screenRange(std::uint32_t display) const override;

    void setAvailable(bool available);
    void addDisplay(std::uint32_t display, Display description);
    void removeDisplay(std::uint32_t display);
    void setRefusing(std::uint32_t display, bool refusing);

    // The display's tables as last set; nothing for an unknown display.
    std::optional<GammaRamp> ramp(std::uint32_t display) const;
    int readCount(std::uint32_t display) const;
    int writeCount(std::uint32_t display) const;
    int restoreCount() const;

private:
    mutable std::mutex m_mutex;
    bool m_available = true;
    std::map<std::uint32_t, Display> m_displays;
    mutable std::map<std::uint32_t, int> m_reads;
    std::map<std::uint32_t, int> m_writes;
    int m_restores = 0;
};

} // namespace Lumivane
