#pragma once

#include "DisplayRow.h"
#include "LumivaneCore/DisplaySettings.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace Lumivane {

// The rules by which the model orders, indexes and reports its displays.
namespace DisplayListRules {

// External displays before built-in ones; each group keeps its order.
std::vector<DisplayRow> externalsFirst(std::vector<DisplayRow> rows);

// Rows by display key; of rows sharing a key the first wins.
std::map<QString, DisplayRow> byKey(const std::vector<DisplayRow>& rows);

// Sorted by the saved name, else the key: Unicode code points after canonical normalisation,
// case-sensitive, no locale; equal texts keep their order.
std::vector<std::pair<QString, DisplaySettings>> sortedRemembered(
    std::vector<std::pair<QString, DisplaySettings>> entries);

// The activity detail for a display whose state went from `before` to the capability `after`; nothing
// when the state did not change.
std::optional<QString> capabilityChangeDetail(Capability::State before, const Capability& after);

// The point lies in the rectangle, whose left and top edges belong to it and whose right and bottom
// edges do not.
bool containsHalfOpen(const QRect& rect, const QPoint& point);

} // namespace DisplayListRules

} // namespace Lumivane
