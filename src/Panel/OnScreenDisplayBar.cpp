#include "OnScreenDisplayBar.h"

#include <algorithm>
#include <cmath>

namespace Lumivane {

int OnScreenDisplayBar::litSegments(double value)
{
    if (std::isnan(value))
        return 0;
    // Clamping first keeps the product in range; rounding is monotonic, so the count is the same.
    return static_cast<int>(std::round(std::clamp(value, 0.0, 1.0) * segments));
}

} // namespace Lumivane
