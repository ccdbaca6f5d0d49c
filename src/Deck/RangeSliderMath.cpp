#include "RangeSliderMath.h"

#include <algorithm>
#include <cmath>

namespace Lumivane {

namespace {

qreal clampUnit(qreal r)
{
    if (std::isnan(r))
        return 0;
    return std::clamp(r, qreal(0), qreal(1));
}

} // namespace

qreal RangeSliderMath::fraction(qreal value) const
{
    const qreal span = m_upper - m_lower;
    if (!(span > 0))
        return 0;
    return clampUnit((value - m_lower) / span);
}

qreal RangeSliderMath::valueAt(qreal x, qreal trackWidth) const
{
    qreal r = x - thumbWidth / 2;
    // A track too narrow to scale over maps the pointer as it is.
    if (trackWidth - thumbWidth >= 1)
        r /= trackWidth - thumbWidth;
    return m_lower + clampUnit(r) * (m_upper - m_lower);
}

qreal RangeSliderMath::thumbOffset(qreal fraction, qreal trackWidth)
{
    // On a whole pixel: the software renderer takes the thumb for opaque over its whole width and never
    // repaints the column beside one at a fractional place.
    return std::max(qreal(0), std::round((trackWidth - thumbWidth) * fraction));
}

long long RangeSliderMath::percent(qreal fraction)
{
    return std::llround(fraction * 100);
}

QString RangeSliderMath::spokenValue(qreal fraction)
{
    return QStringLiteral("%1 percent").arg(percent(fraction));
}

qreal RangeSliderMath::stepSize(std::optional<qreal> step) const
{
    return step.value_or((m_upper - m_lower) / 20);
}

qreal RangeSliderMath::increment(qreal value, std::optional<qreal> step) const
{
    return std::min(value + stepSize(step), m_upper);
}

qreal RangeSliderMath::decrement(qreal value, std::optional<qreal> step) const
{
    return std::max(value - stepSize(step), m_lower);
}

} // namespace Lumivane
