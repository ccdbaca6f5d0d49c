#include "SavedToast.h"

#include "Platform/Linux/SystemClock.h"

#include <QCoroTask>
#include <QPointer>

namespace Lumivane {

namespace {

Clock& machineClock()
{
    static SystemClock clock;
    return clock;
}

} // namespace

SavedToast::SavedToast(QObject* parent)
    : SavedToast(machineClock(), parent)
{ }

SavedToast::SavedToast(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(&clock)
{ }

void SavedToast::show()
{
    setVisible(true);
    const std::uint64_t show = ++m_showCount;
    // Holds the toast weakly: a toast released during the wait is left alone when it ends.
    [](Clock& clock, QPointer<SavedToast> toast, std::uint64_t show) -> QCoro::Task<> {
        co_await clock.sleep(holdTime);
        if (toast && toast->m_showCount == show)
            toast->setVisible(false);
    }(*m_clock, this, show);
}

void SavedToast::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT visibleChanged();
}

} // namespace Lumivane
