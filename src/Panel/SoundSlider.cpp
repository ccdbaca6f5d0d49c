/*
 * Maps a level to a slider position, testing for NaN first because std::clamp would not replace
 * it.
 */
#include "SoundSlider.h"

#include <algorithm>
#include <cmath>

namespace Lumivane {

double SoundSlider::shown(double level)
{
    return std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0);
}

} // namespace Lumivane
