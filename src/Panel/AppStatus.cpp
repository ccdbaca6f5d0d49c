/*
 * Reduces the model's display rows to plain values, then derives the attention flag and the status
 * line from those values alone. Both rest on isStuck(), so they agree on which displays count as
 * not answering. Only rows() touches the model; the rest can run on any list of rows.
 */
#include "AppStatus.h"

#include "AppModel/AppModel.h"

#include <algorithm>

namespace Lumivane::AppStatus {

QList<Row> rows(const AppModel& model)
{
    QList<Row> rows;
    for (const DisplayRow& row : model.rows()) {
        rows.append({ row.capability.state, row.identity.isStreamed(), row.name(),
            model.settings().settings(row.id()).allowSoftwareDimming });
    }
    return rows;
}

bool isStuck(Capability::State state, bool isStreamed)
{
    // Control is judged from the state alone, so the other two members of the Capability are left
    // empty.
    return !Capability { state, {}, {} }.canControl() && !isStreamed;
}

bool isStuck(const Row& row)
{
    return isStuck(row.state, row.isStreamed);
}

QList<Row> stuckRows(const QList<Row>& rows)
{
    QList<Row> stuck;
    std::copy_if(
        rows.begin(), rows.end(), std::back_inserter(stuck), [](const Row& row) { return isStuck(row); });
    return stuck;
}

bool needsAttention(const QList<Row>& rows)
{
    // any_of is false for an empty list, so having no displays needs its own test.
    return rows.isEmpty()
        || std::any_of(rows.begin(), rows.end(), [](const Row& row) { return isStuck(row); });
}

QString line(const QList<Row>& rows)
{
    if (rows.isEmpty())
        return QStringLiteral("No displays found");
    const QList<Row> stuck = stuckRows(rows);
    if (stuck.isEmpty()) {
        if (rows.size() == 1)
            return QStringLiteral("1 display ready");
        return QString::number(rows.size()) + QStringLiteral(" displays ready");
    }
    // A stuck display that may not be dimmed outranks one that may. With A dimmable and B asleep
    // and not dimmable, the line reads "B is asleep" although A comes first.
    for (const Row& row : stuck) {
        if (row.allowSoftwareDimming)
            continue;
        switch (row.state) {
        case Capability::State::asleep:
            return row.name + QStringLiteral(" is asleep");
        case Capability::State::ddcDisabled:
            return row.name + QStringLiteral(" is refusing brightness commands");
        default:
            return row.name + QStringLiteral(" cannot be reached");
        }
    }
    // Reached only when every stuck row allows software dimming. The list is not empty here, so
    // first() has a row, and only that one is named.
    return QStringLiteral("Dimming ") + stuck.first().name + QStringLiteral(" in software");
}

} // namespace Lumivane::AppStatus
