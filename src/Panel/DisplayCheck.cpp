/*
 * Runs the model's recheck as a coroutine and turns the outcome into a short note. run() sets the
 * running flag, and the task clears it once the recheck ends, stores the tally and signals. note()
 * reads only those two values, so changed() is emitted after each time they are set.
 */
#include "DisplayCheck.h"

#include "AppModel/AppModel.h"
#include "Platform/StartTask.h"

#include <QPointer>

namespace Lumivane {

namespace {

QString displays(int count)
{
    return count == 1 ? QStringLiteral("1 display") : QStringLiteral("%1 displays").arg(count);
}

} // namespace

DisplayCheck::DisplayCheck(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model)
{ }

void DisplayCheck::run()
{
    if (m_running)
        return;
    // Set before the signal and the task, so that a handler of changed() reads "Checking…" and a
    // further press returns early.
    m_running = true;
    Q_EMIT changed();
    // The QPointer becomes null if this object is destroyed before the task ends, so it is tested
    // at the start and again after the wait, before any member is touched.
    startTask(this, [self = QPointer<DisplayCheck>(this)]() -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await self->m_model.recheck(true);
        if (!self)
            co_return;
        // Both members are updated before either signal, so handlers see the finished result.
        self->m_running = false;
        self->m_found = tally(self->m_model.rows());
        Q_EMIT self->changed();
        Q_EMIT self->finished();
    });
}

DisplayCheck::Found DisplayCheck::tally(const std::vector<DisplayRow>& rows)
{
    Found found;
    for (const DisplayRow& row : rows)
        ++(row.isControllable() ? found.answering : found.unreachable);
    return found;
}

// The running text hides an earlier result, which stays stored until the next check ends.
QString DisplayCheck::note(bool running, std::optional<Found> found)
{
    if (running)
        return QStringLiteral("Checking\u2026");
    if (!found)
        return {};
    if (found->unreachable == 0) {
        return found->answering == 0 ? QStringLiteral("Found no displays")
                                     : QStringLiteral("Found ") + displays(found->answering);
    }
    const QString cannot = QStringLiteral(" can't be reached");
    if (found->answering == 0)
        return displays(found->unreachable) + cannot;
    // Only the first count carries the noun: 2 answering and 1 unreachable give "Found 2 displays,
    // 1 can't be reached".
    return QStringLiteral("Found ") + displays(found->answering) + QStringLiteral(", ")
        + QString::number(found->unreachable) + cannot;
}

} // namespace Lumivane
