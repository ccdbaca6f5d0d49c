#pragma once

#include "GammaRamp.h"
#include "ScreenRange.h"

#include <cstdint>
#include <optional>

namespace Lumivane {

// The displays' colour transfer tables, by display number. Implementations are safe to call from any
// thread; a display that is unknown or cannot be reached reads as nothing and refuses every change.
class GammaTables
{
public:
    virtual ~GammaTables() = default;

    // Tables can be set at all in this session (on Linux: an X11 session with RandR).
    virtual bool isAvailable() const = 0;

    // Entries per channel that the display's tables hold; 0 when unknown.
    virtual int capacity(std::uint32_t display) const = 0;
    // The display's current tables, at most capacity entries per channel; nothing when they cannot be read.
    virtual std::optional<GammaRamp> read(std::uint32_t display, int capacity) const = 0;
    // Sets the display's tables; false when the system refuses them.
    virtual bool write(std::uint32_t display, const GammaRamp& ramp) = 0;

    // Asks the system to put back the colour settings it keeps for every display. Linux keeps none, so
    // there this does nothing and callers put back what they saved themselves.
    virtual void restoreSystemColours() = 0;

    // The screen's name and range; nothing for an unknown display.
    virtual std::optional<ScreenRange> screenRange(std::uint32_t display) const = 0;
};

} // namespace Lumivane
