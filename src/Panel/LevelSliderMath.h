#pragma once

#include <QString>
#include <optional>

namespace Lumivane {

// The arithmetic of the level slider: the level it shows, the fraction under the pointer and the
// read-out. A level is a fraction from 0 to 1, or absent when it is not known.
namespace LevelSliderMath {

// Half the thumb's width at each end of the track, so that the thumb's centre follows the pointer.
inline constexpr double inset = 4.5;
inline constexpr double thumbWidth = 9;
inline constexpr double accessibilityStep = 0.0625;

// Within 0...1; not a number gives 0.
double clamped(double fraction);
// The level drawn: the one being dragged, else the stored one, clamped; absent only when both are.
std::optional<double> shown(std::optional<double> live, std::optional<double> value);
// The same with the level last reported, which stands in for the stored one while writes are pending.
std::optional<double> shown(
    std::optional<double> live, std::optional<double> reported, bool pending, std::optional<double> value);
// Whether x on a track of the given width falls on the thumb drawn at the level.
bool onThumb(double x, double trackWidth, double level);
// The level a drag reaches at x when it grabbed `grabbed` at grabX: the pointer's travel over the track's
// span, added to the grabbed level.
double dragged(double grabbed, double grabX, double x, double trackWidth);
// The fraction at x on a track of the given width. A track too narrow to divide by its span takes
// x - inset as it is.
double fraction(double x, double trackWidth);
// The whole percentage, halves away from zero; the level is clamped first.
long long percent(double level);
// The percentage without a sign, or "--" when the level is not known.
QString readout(std::optional<double> level);
// What assistive technologies read.
QString spoken(std::optional<double> level);
// Whether a stored level is still on its way from where it was to the level asked for: between the
// two, and short of the asked level by at least the read-out's whole percent (a device may keep a
// level a little off the one it was given).
bool onTheWay(double stored, double from, double asked);
// Where the thumb's leading edge (on a whole pixel) and the fill's end stand on a track of the given
// width.
double thumbOffset(double trackWidth, double level);
double fillWidth(double trackWidth, double level);

} // namespace LevelSliderMath

} // namespace Lumivane
