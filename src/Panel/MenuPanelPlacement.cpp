#include "MenuPanelPlacement.h"

#include <algorithm>

namespace Lumivane::MenuPanelPlacement {

namespace {

// Start clamped into [low, high]; a panel larger than the room keeps its leading edge inside.
int fit(int start, int length, int low, int highEnd)
{
    return std::max(low, std::min(start, highEnd - length));
}

} // namespace

QPoint topLeft(const QRect& anchor, const QSize& panel, const QRect& available)
{
    const int availableRight = available.x() + available.width();
    const int availableBottom = available.y() + available.height();
    const int centreX = anchor.x() + anchor.width() / 2;
    const bool below = anchor.center().y() < available.center().y();
    const int y = below ? anchor.y() + anchor.height() + gap : anchor.y() - gap - panel.height();
    return { fit(centreX - panel.width() / 2, panel.width(), available.x(), availableRight),
        fit(y, panel.height(), available.y(), availableBottom) };
}

} // namespace Lumivane::MenuPanelPlacement
