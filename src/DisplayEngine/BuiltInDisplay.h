#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Lumivane {

class Backlight;

// The built-in panel's brightness, set through the system's brightness service rather than DDC/CI.
//
// A small handle: copies share one change registration, so make one per platform and hand out copies.
// Every failure answers false or nothing; the program works without the service, only the built-in panel
// is then out of reach.
class BuiltInDisplay
{
public:
    // Called with a display and its new level, on whichever thread the service delivers its notice.
    using ChangeHandler = std::function<void(std::uint32_t displayID, double level)>;

    explicit BuiltInDisplay(Backlight& backlight);

    bool isAvailable() const;
    bool canChangeBrightness(std::uint32_t displayID) const;
    // The level read, not clamped.
    std::optional<double> brightness(std::uint32_t displayID) const;
    // Clamps the level to 0...1 (not a number gives 0), sets it and announces it.
    bool setBrightness(double level, std::uint32_t displayID) const;

    // Replaces the whole change registration: the displays registered before are dropped, the handler
    // replaces the earlier one, and the given displays are registered. Main thread only. Without change
    // notices nothing changes at all.
    void observeChanges(const std::vector<std::uint32_t>& displayIDs, ChangeHandler handler) const;

private:
    struct Observation;

    Backlight* m_backlight;
    std::shared_ptr<Observation> m_observation;
};

} // namespace Lumivane
