#pragma once

#include <optional>

namespace Lumivane {

// How tall the panel's scrolling list of displays may grow: with the screen, but never so short that a
// card does not fit.
namespace PanelHeight {

inline constexpr double panelWidth = 320;
// Room the panel's fixed sections take around the list.
inline constexpr double reserved = 470;
inline constexpr double minimum = 220;
inline constexpr double withoutScreen = 330;

// The list's largest height, from the height of the main screen's usable area; without a main
// screen, a fixed height.
double scrollMaximum(std::optional<double> mainScreenAvailableHeight);
// The same, never so tall that the panel, whose other sections take fixedHeight, runs past the usable
// area: there the list gives way, down to nothing.
double scrollMaximum(std::optional<double> mainScreenAvailableHeight, double fixedHeight);

} // namespace PanelHeight

} // namespace Lumivane
