#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace Lumivane {

// Darkens a display by scaling its gamma tables, for displays that take no brightness command. The
// picture gets darker, not the backlight. A value without state: every operation goes to the
// process's GammaState.
class SoftwareDimmer
{
public:
    // The darkest factor ever applied.
    static constexpr double minimumFactor = 0.15;

    // Scales the display's original tables by factor (0.15...1); false when the system refuses them.
    bool apply(double factor, std::uint32_t display) const;
    // Puts the display's original tables back.
    void reset(std::uint32_t display) const;

    // Puts back every changed display and empties the journal.
    static void resetAll();
    // Starts journalling to the file at journal and undoes what a previous run left changed; returns
    // that run's factors, empty after a clean exit.
    static std::map<std::uint32_t, double> recoverFromCrash(const QString& journal);

    // Every entry times the factor, which is first kept within minimumFactor...ceiling. Not clamped to
    // 1: with a ceiling above 1 entries may exceed it.
    static std::vector<float> scale(const std::vector<float>& table, double factor, double ceiling);
    // count entries from 0 to exactly 1; a single entry is 1.
    static std::vector<float> identityTable(int count);
    // The factor raised to minimumFactor (what is not a number counts as that) and then lowered to the
    // ceiling.
    static double clampedFactor(double factor, double ceiling);
};

} // namespace Lumivane
