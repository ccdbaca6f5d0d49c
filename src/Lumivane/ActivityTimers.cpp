/*
 * Runs two endless coroutines, started by the constructor, that sleep on the clock and then call
 * the activity log. The checkpoint runs where its coroutine resumes, the sweep on the global
 * thread pool.
 */
#include "ActivityTimers.h"

#include "LumivaneCore/ActivityLog.h"
#include "Platform/StartTask.h"

#include <QPointer>
#include <QThreadPool>

namespace Lumivane {

ActivityTimers::ActivityTimers(ActivityLog& log, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_log(log)
    , m_clock(clock)
{
    startTask(this, [this] { return checkpoints(); });
    startTask(this, [this] { return sweeps(); });
}

ActivityTimers::~ActivityTimers() = default;

QCoro::Task<> ActivityTimers::checkpoints()
{
    // The object may go during the sleep, so this guard is tested after waking and before any
    // member is used.
    const QPointer<ActivityTimers> self(this);
    for (;;) {
        co_await m_clock.sleep(checkpointInterval);
        if (!self)
            co_return;
        m_log.checkpoint(m_clock.wallTime());
    }
}

QCoro::Task<> ActivityTimers::sweeps()
{
    const QPointer<ActivityTimers> self(this);
    for (;;) {
        co_await m_clock.sleep(sweepInterval);
        if (!self)
            co_return;
        // The log guards itself with its lock; rewriting a large file must not hold up the main thread.
        ActivityLog* log = &m_log;
        const QDateTime now = m_clock.wallTime();
        // The job captures the log's pointer and the wake-up time, not this, so only the log has
        // to outlive it.
        QThreadPool::globalInstance()->start([log, now] { log->sweep(now); });
    }
}

} // namespace Lumivane
