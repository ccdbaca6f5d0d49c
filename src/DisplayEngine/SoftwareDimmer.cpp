/*
 * Forwards dimming and recovery to the shared GammaState and supplies the table arithmetic as pure
 * functions. scale() passes its factor through clampedFactor() before it multiplies.
 */
#include "SoftwareDimmer.h"

#include "GammaState.h"

#include <algorithm>
#include <cmath>

namespace Lumivane {

bool SoftwareDimmer::apply(double factor, std::uint32_t display) const
{
    return GammaState::shared().apply(factor, display, 1.0);
}

void SoftwareDimmer::reset(std::uint32_t display) const
{
    GammaState::shared().reset(display);
}

void SoftwareDimmer::resetAll()
{
    GammaState::shared().resetAll();
}

std::map<std::uint32_t, double> SoftwareDimmer::recoverFromCrash(const QString& journal)
{
    return GammaState::shared().configure(journal);
}

double SoftwareDimmer::clampedFactor(double factor, double ceiling)
{
    // Callers pass 1 or 2; a ceiling that is not a finite number would turn every table into garbage.
    if (!std::isfinite(ceiling))
        ceiling = 1.0;
    // std::max would hand a NaN first argument straight back, hence the separate test.
    const double raised = std::isnan(factor) ? minimumFactor : std::max(factor, minimumFactor);
    // Lowering comes last, so the ceiling wins even below the minimum: factor 0.05 with ceiling
    // 0.1 is raised to 0.15, then cut to 0.1.
    return std::min(raised, ceiling);
}

std::vector<float> SoftwareDimmer::scale(const std::vector<float>& table, double factor, double ceiling)
{
    const double applied = clampedFactor(factor, ceiling);
    std::vector<float> scaled(table.size());
    std::transform(table.begin(), table.end(), scaled.begin(),
        [applied](float value) { return static_cast<float>(static_cast<double>(value) * applied); });
    return scaled;
}

std::vector<float> SoftwareDimmer::identityTable(int count)
{
    if (count <= 0)
        return {};
    // The formula below would divide 0 by 0 for a single entry.
    if (count == 1)
        return { 1.0f };
    std::vector<float> table(static_cast<std::size_t>(count));
    // Being a double, it keeps k / last from being an integer division: a count of 5 gives 0,
    // 0.25, 0.5, 0.75 and 1.
    const double last = count - 1;
    for (int k = 0; k < count; ++k)
        table[static_cast<std::size_t>(k)] = static_cast<float>(k / last);
    return table;
}

} // namespace Lumivane
