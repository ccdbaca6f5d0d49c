/*
 * Turns a brightness amount and a screen's headroom into a gamma gain, then sets that gain in the
 * display's gamma state or clears it.
 */
#include "XDRBoost.h"

#include "GammaState.h"

#include <algorithm>
#include <cmath>

namespace Lumivane::XDRBoost {

bool isXDR(const QString& name, double potentialHeadroom)
{
    return name.contains(QLatin1String("XDR"), Qt::CaseInsensitive) && potentialHeadroom > 1.5;
}

double gain(double amount, double headroom)
{
    // std::clamp would let a NaN through, so it counts as 0 here.
    const double a = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 1.0);
    double h = 0.0;
    // Amount 0.5 with headroom 1.5 gives 1.25; a NaN headroom fails both tests.
    if (headroom >= 2.0)
        h = 1.0;
    else if (headroom >= 1.0)
        h = headroom - 1.0;
    return 1.0 + a * h;
}

bool apply(double gain, std::uint32_t display)
{
    return apply(GammaState::shared(), gain, display);
}

bool apply(GammaState& state, double gain, std::uint32_t display)
{
    if (gain > 1.0001)
        return state.apply(gain, display, maximumGain);
    if (state.appliedFactor(display))
        state.reset(display);
    return true;
}

} // namespace Lumivane::XDRBoost
