/*
 * Settles a check in a fixed order: superuser, missing password, next queued outcome, and only
 * then a wait for the answered signal.
 */
#include "SimulatedOwnerCheck.h"

#include <QCoroSignal>

namespace Lumivane {

SimulatedOwnerCheck::SimulatedOwnerCheck(QObject* parent)
    : QObject(parent)
{ }

SimulatedOwnerCheck::~SimulatedOwnerCheck() = default;

QCoro::Task<OwnerCheck::Outcome> SimulatedOwnerCheck::confirm(QString action)
{
    m_actions << action;
    if (m_superuser)
        co_return Outcome::confirmed;
    if (m_noPassword)
        co_return Outcome::impossible;
    if (!m_queued.empty()) {
        const Outcome outcome = m_queued.front();
        m_queued.pop_front();
        co_return outcome;
    }
    // The count brackets the suspension, so waiting() includes this check until its coroutine
    // resumes.
    ++m_waiting;
    const Outcome outcome = co_await qCoro(this, &SimulatedOwnerCheck::answered);
    --m_waiting;
    co_return outcome;
}

} // namespace Lumivane
