/*
 * Turns pointer positions into levels, and levels into positions and text, without state of its
 * own. Levels go through clamped, which also turns NaN into 0. Pointer and thumb share one span,
 * the track's width less the thumb's, so that a thumb drawn at a level lies under the pointer that
 * gave it.
 */
#include "LevelSliderMath.h"

#include <algorithm>
#include <cmath>

namespace Lumivane::LevelSliderMath {

double clamped(double fraction)
{
    // std::clamp would hand NaN back, as its comparisons are all false.
    if (std::isnan(fraction))
        return 0;
    return std::clamp(fraction, 0.0, 1.0);
}

std::optional<double> shown(std::optional<double> live, std::optional<double> value)
{
    const std::optional<double> level = live ? live : value;
    if (!level)
        return std::nullopt;
    return clamped(*level);
}

std::optional<double> shown(
    std::optional<double> live, std::optional<double> reported, bool pending, std::optional<double> value)
{
    return shown(live, pending && reported ? reported : value);
}

bool onThumb(double x, double trackWidth, double level)
{
    // thumbOffset rounds, so the hit test uses the place where the thumb is really drawn.
    const double left = thumbOffset(trackWidth, level);
    return x >= left && x <= left + thumbWidth;
}

double dragged(double grabbed, double grabX, double x, double trackWidth)
{
    const double span = trackWidth - thumbWidth;
    // On a track 109 wide the span is 100, so 25 to the right of the grab turns 0.5 into 0.75.
    const double travel = span >= 1 ? (x - grabX) / span : x - grabX;
    return clamped(grabbed + travel);
}

double fraction(double x, double trackWidth)
{
    const double span = trackWidth - thumbWidth;
    return clamped(span >= 1 ? (x - inset) / span : x - inset);
}

long long percent(double level)
{
    return std::llround(clamped(level) * 100);
}

QString readout(std::optional<double> level)
{
    if (!level)
        return QStringLiteral("--");
    return QString::number(percent(*level));
}

QString spoken(std::optional<double> level)
{
    if (!level)
        return QStringLiteral("not known yet");
    return QString::number(percent(*level)) + QStringLiteral(" percent");
}

bool onTheWay(double stored, double from, double asked)
{
    constexpr double onePercent = 0.01;
    const double level = clamped(stored);
    const double target = clamped(asked);
    const double start = clamped(from);
    if (std::abs(level - target) < onePercent)
        return false;
    // From 0.2 to 0.8, a stored 0.5 is on the way, 0.795 counts as arrived, and 0.1 lies below the
    // lower limit of 0.19.
    return level >= std::min(start, target) - onePercent && level <= std::max(start, target) + onePercent;
}

double thumbOffset(double trackWidth, double level)
{
    // On a whole pixel: the software renderer takes the thumb for opaque over its whole width and never
    // repaints the column beside one at a fractional place.
    return std::round((trackWidth - thumbWidth) * clamped(level));
}

double fillWidth(double trackWidth, double level)
{
    return std::max(0.0, trackWidth * clamped(level));
}

} // namespace Lumivane::LevelSliderMath
