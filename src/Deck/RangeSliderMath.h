#pragma once

#include <QString>
#include <optional>

namespace Lumivane {

// The arithmetic of the range slider: where its value sits on the track, what a pointer position
// means, and how it reads and steps for assistive technologies.
class RangeSliderMath
{
public:
    static constexpr qreal thumbWidth = 9;

    RangeSliderMath(qreal lower, qreal upper)
        : m_lower(lower)
        , m_upper(upper)
    { }

    // Share of the track up to the value, 0...1; 0 for an empty or reversed range.
    qreal fraction(qreal value) const;
    // The value a pointer at x on a track w wide stands for; the thumb's centre runs from 4.5 to w - 4.5.
    qreal valueAt(qreal x, qreal trackWidth) const;
    // How far the thumb's left edge sits from the track's, in whole pixels.
    static qreal thumbOffset(qreal fraction, qreal trackWidth);

    // The whole percentage, halves away from zero, and its spoken form.
    static long long percent(qreal fraction);
    static QString spokenValue(qreal fraction);

    // One accessibility step: the given one, else a twentieth of the range.
    qreal stepSize(std::optional<qreal> step) const;
    qreal increment(qreal value, std::optional<qreal> step) const;
    qreal decrement(qreal value, std::optional<qreal> step) const;

private:
    qreal m_lower;
    qreal m_upper;
};

} // namespace Lumivane
