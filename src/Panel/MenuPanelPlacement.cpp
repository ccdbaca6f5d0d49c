/*
 * Computes the panel's position from plain rectangles, without touching a window. The anchor's
 * side of the screen is decided by one shared test, so the room and the corner placed inside it
 * agree on above or below.
 */
#include "MenuPanelPlacement.h"

#include <algorithm>

namespace Lumivane::MenuPanelPlacement {

namespace {

// Start clamped into [low, high]; a panel larger than the room keeps its leading edge inside.
int fit(int start, int length, int low, int highEnd)
{
    // The lower bound is applied last and so wins: in 0 to 1000, start 900 with length 300 gives
    // 700, while length 1200 gives -200 and then 0.
    return std::max(low, std::min(start, highEnd - length));
}

bool standsBelow(const QRect& anchor, const QRect& available)
{
    return anchor.center().y() < available.center().y();
}

} // namespace

QRect room(const QRect& anchor, const QRect& available)
{
    const bool pointer = anchor.width() <= 1 && anchor.height() <= 1;
    if (pointer)
        return available;
    const int availableBottom = available.y() + available.height();
    if (standsBelow(anchor, available)) {
        // Clamping keeps the room's height from going negative when the anchor lies outside the
        // usable area.
        const int top = std::clamp(anchor.y() + anchor.height() + gap, available.y(), availableBottom);
        return { available.x(), top, available.width(), availableBottom - top };
    }
    const int bottom = std::clamp(anchor.y() - gap, available.y(), availableBottom);
    return { available.x(), available.y(), available.width(), bottom - available.y() };
}

QPoint topLeft(const QRect& anchor, const QSize& panel, const QRect& available)
{
    const QRect space = room(anchor, available);
    const int centreX = anchor.x() + anchor.width() / 2;
    const int y = standsBelow(anchor, available) ? anchor.y() + anchor.height() + gap
                                                 : anchor.y() - gap - panel.height();
    return { fit(centreX - panel.width() / 2, panel.width(), available.x(),
                 available.x() + available.width()),
        fit(y, panel.height(), space.y(), space.y() + space.height()) };
}

} // namespace Lumivane::MenuPanelPlacement
