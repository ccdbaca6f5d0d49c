#pragma once

namespace Lumivane {

// The level bar of the on-screen display: a row of segments, the first ones lit.
namespace OnScreenDisplayBar {

inline constexpr int segments = 16;

// How many segments a level lights: level x 16 rounded half away from zero, so 0.03 lights none and 0.97
// all; levels outside 0 to 1 (and not-a-number) light none or all.
int litSegments(double value);

} // namespace OnScreenDisplayBar

} // namespace Lumivane
