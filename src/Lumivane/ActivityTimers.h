#pragma once

#include "Platform/Clock.h"

#include <QCoroTask>
#include <QObject>

namespace Lumivane {

class ActivityLog;

// The activity log's two timers, for the life of the application: every 30 s a checkpoint writes out a
// slider stretch that has been idle long enough, and every hour a sweep, off the main thread, drops the
// entries older than the log keeps. The first of each comes one interval after the start.
class ActivityTimers final : public QObject
{
    Q_OBJECT

public:
    static constexpr Clock::Duration checkpointInterval = std::chrono::seconds(30);
    static constexpr Clock::Duration sweepInterval = std::chrono::hours(1);

    ActivityTimers(ActivityLog& log, Clock& clock, QObject* parent = nullptr);
    ~ActivityTimers() override;

private:
    QCoro::Task<> checkpoints();
    QCoro::Task<> sweeps();

    ActivityLog& m_log;
    Clock& m_clock;
};

} // namespace Lumivane
