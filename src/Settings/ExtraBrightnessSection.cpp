/*
 * Supplies the fixed wording and the percentage read-out for extra brightness as plain functions
 * without state.
 */
#include "ExtraBrightnessSection.h"

#include "LumivaneCore/PlatformWords.h"

#include <algorithm>
#include <cmath>

namespace Lumivane::ExtraBrightnessSection {

QString switchTitle()
{
    return QStringLiteral("Extra brightness, past this screen's usual peak");
}

QString note()
{
    return QStringLiteral("Uses more power and warms ") + PlatformWords::thisComputer()
        + QStringLiteral(
            ". HDR video loses its brightest highlights while this is on. The brightness keys go on "
            "past full.");
}

QString readout(double amount)
{
    // NaN is caught first because std::clamp would let it through to lround; an amount of 0.456
    // gives 45.6 and reads +46%.
    const double shown = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 1.0);
    return QLatin1Char('+') + QString::number(std::lround(shown * 100)) + QLatin1Char('%');
}

} // namespace Lumivane::ExtraBrightnessSection
