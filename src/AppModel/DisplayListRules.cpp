/*
 * Pure functions over display rows and saved settings: ordering, indexing, wording of state
 * changes and a hit test. None keeps state, and those that reorder take their vector by value, so
 * the caller's own copy is unaffected unless it is moved in.
 */
#include "DisplayListRules.h"

#include <QList>
#include <algorithm>

namespace Lumivane::DisplayListRules {

std::vector<DisplayRow> externalsFirst(std::vector<DisplayRow> rows)
{
    std::stable_partition(
        rows.begin(), rows.end(), [](const DisplayRow& row) { return !row.identity.isBuiltIn; });
    return rows;
}

std::map<QString, DisplayRow> byKey(const std::vector<DisplayRow>& rows)
{
    std::map<QString, DisplayRow> map;
    // try_emplace leaves an existing entry alone, which is what lets the first row of a shared key
    // win.
    for (const DisplayRow& row : rows)
        map.try_emplace(row.id(), row);
    return map;
}

std::vector<std::pair<QString, DisplaySettings>> sortedRemembered(
    std::vector<std::pair<QString, DisplaySettings>> entries)
{
    // QString compares UTF-16 units, which put astral characters before U+E000...U+FFFF; code points
    // do not.
    const auto sortText = [](const std::pair<QString, DisplaySettings>& entry) {
        return entry.second.name.value_or(entry.first).normalized(QString::NormalizationForm_C).toUcs4();
    };
    // Each sort text is built once and paired with its entry's index, so comparisons neither
    // normalise again nor move whole settings. Names "b", "A", "a" become 98, 65, 97 and come out
    // as "A", "a", "b".
    std::vector<std::pair<QList<uint>, std::size_t>> keys;
    keys.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        keys.emplace_back(sortText(entries[i]), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(
            a.first.cbegin(), a.first.cend(), b.first.cbegin(), b.first.cend());
    });
    std::vector<std::pair<QString, DisplaySettings>> sorted;
    sorted.reserve(entries.size());
    // Each index occurs once in keys, so no entry is moved from twice.
    for (const auto& key : keys)
        sorted.push_back(std::move(entries[key.second]));
    return sorted;
}

std::optional<QString> capabilityChangeDetail(Capability::State before, const Capability& after)
{
    using State = Capability::State;
    if (before == after.state)
        return std::nullopt;
    switch (after.state) {
    case State::ddcDisabled:
        return QStringLiteral("Stopped answering brightness commands.");
    case State::asleep:
        return QStringLiteral("Went to sleep.");
    case State::full:
    case State::writeOnly:
        // Only the step from ddcDisabled to a working state gets this text. From asleep to full,
        // the case falls through and gives "Woke up. " followed by the explanation.
        if (before == State::ddcDisabled)
            return QStringLiteral("DDC/CI is on. Brightness moves the backlight now, not the picture.");
        [[fallthrough]];
    case State::unreachable:
    case State::builtIn:
        if (before == State::asleep)
            return QStringLiteral("Woke up. ") + after.explanation;
        return after.explanation;
    }
    return after.explanation;
}

// With x 100 and width 50, 149 is inside and 150 is not, so a point on the edge shared by two
// adjoining rectangles belongs to one of them. An empty rectangle contains no point.
bool containsHalfOpen(const QRect& rect, const QPoint& point)
{
    // QRect's right() and bottom() are the last pixels inside; x() + width() is the first outside.
    return point.x() >= rect.x() && point.x() < rect.x() + rect.width() && point.y() >= rect.y()
        && point.y() < rect.y() + rect.height();
}

} // namespace Lumivane::DisplayListRules
