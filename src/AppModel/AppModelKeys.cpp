/*
 * Decides which displays a key press acts on, from the user's target setting, the pointer and the
 * screens. Excluded displays are never returned, and an empty result means the key acts on
 * nothing.
 */
#include "AppModel.h"
#include "DisplayListRules.h"
#include "Platform/Platform.h"
#include "Platform/Screens.h"

#include <algorithm>

namespace Lumivane {

std::vector<DisplayRow> AppModel::targetRows(std::optional<QPoint> pointerLocation) const
{
    std::vector<DisplayRow> eligible;
    for (const DisplayRow& row : m_rows) {
        if (!m_settings.settings(row.id()).excluded)
            eligible.push_back(row);
    }
    // Stands in when the pointer or the pinned display is not known; it is empty if every display
    // is excluded.
    const auto firstEligible = [&]() -> std::vector<DisplayRow> {
        if (eligible.empty())
            return {};
        return { eligible.front() };
    };
    const auto eligibleWith = [&](const auto& matches) {
        std::vector<DisplayRow> found;
        std::copy_if(eligible.cbegin(), eligible.cend(), std::back_inserter(found), matches);
        return found;
    };

    switch (m_settings.keyTarget) {
    case KeyTarget::displayUnderPointer: {
        if (!pointerLocation)
            return firstEligible();
        const std::vector<Screen> screens = m_platform.screens().screens();
        // Every row is hit-tested, excluded ones too: a pointer over an excluded display targets nothing.
        for (const DisplayRow& row : m_rows) {
            // The half-open test keeps a point on the edge two screens share from counting for
            // both.
            const bool under = std::any_of(screens.cbegin(), screens.cend(), [&](const Screen& screen) {
                return screen.displayNumber == row.cgID
                    && DisplayListRules::containsHalfOpen(screen.frame, *pointerLocation);
            });
            if (under) {
                const QString key = row.id();
                std::vector<DisplayRow> hit
                    = eligibleWith([&](const DisplayRow& candidate) { return candidate.id() == key; });
                // One pointer position means one target, even if several rows share an id.
                if (hit.size() > 1)
                    hit.resize(1);
                return hit;
            }
        }
        // The pointer is on no screen that has a row.
        return firstEligible();
    }
    case KeyTarget::displayWithFocus: {
        const std::vector<Screen> screens = m_platform.screens().screens();
        const auto primary = std::find_if(
            screens.cbegin(), screens.cend(), [](const Screen& screen) { return screen.isPrimary; });
        // Focus is taken from the primary screen. Without one, or with display number 0, no
        // display is chosen and there is no fallback.
        if (primary == screens.cend() || primary->displayNumber == 0)
            return {};
        return eligibleWith([&](const DisplayRow& row) { return row.cgID == primary->displayNumber; });
    }
    case KeyTarget::allDisplays:
        return eligible;
    case KeyTarget::pinned:
        // Only a missing choice falls back to the first display. One that is pinned but absent or
        // excluded gives an empty result, so the keys do not move to another display.
        if (!m_settings.pinnedDisplay)
            return firstEligible();
        return eligibleWith([&](const DisplayRow& row) { return row.id() == *m_settings.pinnedDisplay; });
    }
    return {};
}

} // namespace Lumivane
