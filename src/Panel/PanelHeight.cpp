/*
 * Bounds the height of the panel's list by what the usable screen area leaves over.
 */
#include "PanelHeight.h"

#include <algorithm>
#include <cmath>

namespace Lumivane::PanelHeight {

double scrollMaximum(std::optional<double> mainScreenAvailableHeight)
{
    if (!mainScreenAvailableHeight)
        return withoutScreen;
    const double height = *mainScreenAvailableHeight - reserved;
    // A height of 900 gives 430; 600 would give 130 and is raised to 220.
    if (std::isnan(height) || height < minimum)
        return minimum;
    return height;
}

double scrollMaximum(std::optional<double> mainScreenAvailableHeight, double fixedHeight)
{
    const double largest = scrollMaximum(mainScreenAvailableHeight);
    if (!mainScreenAvailableHeight || std::isnan(*mainScreenAvailableHeight) || std::isnan(fixedHeight))
        return largest;
    // With 900 and a fixedHeight of 700 the list gets 200. The upper bound is at least 220, so the
    // clamp's bounds stay in order.
    return std::clamp(*mainScreenAvailableHeight - fixedHeight, 0.0, largest);
}

} // namespace Lumivane::PanelHeight
