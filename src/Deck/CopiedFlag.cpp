#include "CopiedFlag.h"

#include "Platform/Clock.h"

#include <QCoroTask>
#include <QPointer>

namespace Lumivane {

CopiedFlag::CopiedFlag(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
{ }

void CopiedFlag::press()
{
    set(true);
    // Held weakly: a flag gone with its window is left alone when the wait ends.
    [](Clock& clock, QPointer<CopiedFlag> flag) -> QCoro::Task<> {
        co_await clock.sleep(holdTime);
        if (flag)
            flag->set(false);
    }(m_clock, this);
}

void CopiedFlag::set(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    Q_EMIT changed();
}

} // namespace Lumivane
