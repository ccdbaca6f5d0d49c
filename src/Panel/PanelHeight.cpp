#include "PanelHeight.h"

#include <cmath>

namespace Lumivane::PanelHeight {

double scrollMaximum(std::optional<double> mainScreenAvailableHeight)
{
    if (!mainScreenAvailableHeight)
        return withoutScreen;
    const double height = *mainScreenAvailableHeight - reserved;
    if (std::isnan(height) || height < minimum)
        return minimum;
    return height;
}

} // namespace Lumivane::PanelHeight
