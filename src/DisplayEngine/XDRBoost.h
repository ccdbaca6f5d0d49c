#pragma once

#include <QString>
#include <cstdint>

namespace Lumivane {

class GammaState;

// Extra brightness: on a display with extended dynamic range, its gamma tables are scaled up by a gain
// above 1, through the same gamma state as software dimming. The two share one factor per display.
namespace XDRBoost {

// The largest gain; 2 doubles every table entry.
inline constexpr double maximumGain = 2.0;

// The screen is an XDR display with headroom to spare: "XDR" in its name and a potential headroom
// (peak over standard white) above 1.5.
bool isXDR(const QString& name, double potentialHeadroom);

// 1 plus the amount (0...1) times the headroom above 1 (at most 1): from 1 to maximumGain, never more
// than the screen offers.
double gain(double amount, double headroom);

// A gain above 1.0001 scales the display's original tables by it and returns whether the system took
// them; a smaller one resets whatever factor the display had, dimming included, and returns true.
bool apply(double gain, std::uint32_t display);
bool apply(GammaState& state, double gain, std::uint32_t display);

} // namespace XDRBoost

} // namespace Lumivane
