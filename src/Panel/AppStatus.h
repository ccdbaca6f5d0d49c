#pragma once

#include "DisplayEngine/Capability.h"

#include <QList>
#include <QString>

namespace Lumivane {

class AppModel;

// One line and one flag that sum up the connected displays: whether every display answers, and if not,
// which one does not and why.
namespace AppStatus {

// What the summary needs of one display row.
struct Row
{
    Capability::State state = Capability::State::asleep;
    bool isStreamed = false;
    // The screen's name when it has one, else the display's own.
    QString name;
    // From the display's settings.
    bool allowSoftwareDimming = false;

    friend bool operator==(const Row&, const Row&) = default;
};

// The model's display rows as the summary reads them, in row order.
QList<Row> rows(const AppModel& model);

// Neither controllable nor streamed: such a display takes no level command.
bool isStuck(Capability::State state, bool isStreamed);
bool isStuck(const Row& row);

// The stuck rows, in the given order.
QList<Row> stuckRows(const QList<Row>& rows);
// No display at all, or one that does not answer.
bool needsAttention(const QList<Row>& rows);
QString line(const QList<Row>& rows);

} // namespace AppStatus

} // namespace Lumivane
