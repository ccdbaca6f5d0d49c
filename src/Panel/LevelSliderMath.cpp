#include "LevelSliderMath.h"

#include <algorithm>
#include <cmath>

namespace Lumivane::LevelSliderMath {

double clamped(double fraction)
{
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
    return level >= std::min(start, target) - onePercent && level <= std::max(start, target) + onePercent;
}

double thumbOffset(double trackWidth, double level)
{
    return (trackWidth - thumbWidth) * clamped(level);
}

double fillWidth(double trackWidth, double level)
{
    return std::max(0.0, trackWidth * clamped(level));
}

} // namespace Lumivane::LevelSliderMath
