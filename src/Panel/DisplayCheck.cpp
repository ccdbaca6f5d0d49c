#include "DisplayCheck.h"

#include "AppModel/AppModel.h"
#include "Platform/StartTask.h"

#include <QPointer>

namespace Lumivane {

DisplayCheck::DisplayCheck(AppModel& model, std::function<int()> found, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_count(std::move(found))
{ }

void DisplayCheck::run()
{
    if (m_running)
        return;
    m_running = true;
    Q_EMIT changed();
    startTask(this, [self = QPointer<DisplayCheck>(this)]() -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await self->m_model.recheck(true);
        if (!self)
            co_return;
        self->m_running = false;
        self->m_found = self->m_count();
        Q_EMIT self->changed();
    });
}

QString DisplayCheck::note(bool running, std::optional<int> found)
{
    if (running)
        return QStringLiteral("Checking\u2026");
    if (!found)
        return {};
    if (*found == 0)
        return QStringLiteral("Found no displays");
    if (*found == 1)
        return QStringLiteral("Found 1 display");
    return QStringLiteral("Found %1 displays").arg(*found);
}

} // namespace Lumivane
