/*
 * Works out from plain numbers which scroll edges hide content, where to scroll to show an item,
 * and the fades' gradient stops. Nothing is stored; each result follows from the arguments.
 */
#include "ScrollEdges.h"

#include <algorithm>

namespace Lumivane {

ScrollEdges ScrollEdges::of(qreal visibleTop, qreal visibleHeight, qreal contentHeight)
{
    constexpr qreal threshold = 1;
    return { .above = visibleTop > threshold,
        .below = visibleTop + visibleHeight < contentHeight - threshold };
}

qreal ScrollEdges::revealing(qreal visibleTop, qreal visibleHeight, qreal contentHeight, qreal itemTop,
    qreal itemBottom, qreal topMargin, qreal bottomMargin)
{
    // The bottom is fitted first and the top last, so the top wins for an item that does not fit.
    // With 100 shown from 0 and margins of 10, an item from 150 to 180 gives 90; one from 150 to
    // 300 gives 210, then 140.
    qreal top = visibleTop;
    if (itemBottom + bottomMargin > top + visibleHeight)
        top = itemBottom + bottomMargin - visibleHeight;
    if (itemTop - topMargin < top)
        top = itemTop - topMargin;
    // Content shorter than the view gives an upper bound of 0, never a negative one, as std::clamp
    // needs its bounds in order.
    return std::clamp(top, qreal(0), std::max(qreal(0), contentHeight - visibleHeight));
}

qreal ScrollEdges::revealingUnder(qreal visibleTop, qreal visibleHeight, qreal contentHeight,
    qreal headingTop, qreal itemTop, qreal itemBottom, qreal topMargin, qreal bottomMargin)
{
    const qreal top = std::min(headingTop, itemTop);
    const bool bothFit = itemBottom - top + topMargin + bottomMargin <= visibleHeight;
    return revealing(visibleTop, visibleHeight, contentHeight, bothFit ? top : itemTop, itemBottom, topMargin,
        bottomMargin);
}

namespace ScrollFadeSpec {

namespace {

FadeStop stop(qreal position, QColor colour, qreal opacity)
{
    // Scales the surface's own alpha, so a translucent surface stays translucent at full opacity.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return { position, colour };
}

} // namespace

QList<FadeStop> topStops(const QColor& surface)
{
    return { stop(0, surface, 1), stop(0.14, surface, 1), stop(0.55, surface, 0.6), stop(1, surface, 0) };
}

QList<FadeStop> bottomStops(const QColor& surface)
{
    return { stop(0, surface, 0), stop(0.45, surface, 0.6), stop(0.86, surface, 1), stop(1, surface, 1) };
}

QList<FadeStop> bottomStops(const QColor& surface, qreal fadeHeight, qreal bandHeight)
{
    // A fade of 30 over a band of 10 gives a share of 0.75, so the last stop lands at 0.75.
    const qreal whole = std::max(qreal(0), fadeHeight) + std::max(qreal(0), bandHeight);
    // The last stop's colour goes on to the gradient's end.
    const qreal share = whole > 0 ? std::max(qreal(0), fadeHeight) / whole : 1;
    QList<FadeStop> stops = bottomStops(surface);
    for (FadeStop& stop : stops)
        stop.position *= share;
    return stops;
}

} // namespace ScrollFadeSpec

} // namespace Lumivane
