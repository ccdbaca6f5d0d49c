/*
 * Turns lux into a brightness and decides whether to write it. level() stretches position()
 * between the two user levels, target() shifts the result by a display's offset, and shouldWrite()
 * compares that with the current brightness. Only Smoother keeps state.
 */
#include "RoomLight.h"

#include <algorithm>
#include <cmath>

namespace Lumivane::RoomLight {

namespace {
// log10(darkLux) and log10(brightLux / darkLux).
constexpr double logDark = 0.6989700043360189;
constexpr double logSpan = 2.6020599913279625;
// Differences that are 0.03 up to rounding count as 0.03.
constexpr double writeTolerance = 1e-9;
} // namespace

double position(double lux)
{
    // Written as a negation so that NaN also counts as dark. 100 lux gives (2 - 0.699) / 2.602, or
    // 0.5.
    if (!(lux > darkLux))
        return 0;
    return std::clamp((std::log10(lux) - logDark) / logSpan, 0.0, 1.0);
}

double level(double lux, double dark, double bright)
{
    return std::clamp(dark + (bright - dark) * position(lux), 0.0, 1.0);
}

double target(double level, std::optional<double> offset)
{
    return std::clamp(level + offset.value_or(0), 0.0, 1.0);
}

double offset(double keeping, double at)
{
    return std::clamp(keeping - at, -1.0, 1.0);
}

bool shouldWrite(std::optional<double> current, double target)
{
    if (!current)
        return true;
    return std::abs(*current - target) >= writeStep - writeTolerance;
}

double Smoother::add(double lux, double secondsSincePrevious)
{
    // The first reading, or one without elapsed time, is taken as it is.
    if (!m_lux || !(secondsSincePrevious > 0)) {
        m_lux = lux;
        return lux;
    }
    const double alpha = 1 - std::exp(-secondsSincePrevious / settleSeconds);
    // Adding 1 keeps the logarithm defined at 0 lux. From 0 to 99 lux after 2 seconds, alpha is
    // 0.283 and the result about 2.7.
    const double from = std::log10(std::max(*m_lux, 0.0) + 1);
    const double to = std::log10(std::max(lux, 0.0) + 1);
    m_lux = std::pow(10.0, from + (to - from) * alpha) - 1;
    return *m_lux;
}

} // namespace Lumivane::RoomLight
