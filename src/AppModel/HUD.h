#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace Lumivane {

// What one on-screen display shows.
struct HUDReading
{
    QString displayName;
    // A symbol name; the view maps it to an icon.
    QString symbol;
    // 0 to 1, drawn as a bar.
    double value = 0;
    std::optional<QString> caption;
    // Shown instead of the bar.
    std::optional<QString> problem;

    friend bool operator==(const HUDReading&, const HUDReading&) = default;
};

// The on-screen display the model raises after a level change or a refused one. Main thread only.
class HUD
{
public:
    virtual ~HUD() = default;

    // Shows the reading on the screen of the display, for the given seconds; a new show replaces the one
    // on screen and restarts its time.
    virtual void show(const HUDReading& reading, std::uint32_t displayID, double seconds) = 0;
};

} // namespace Lumivane
