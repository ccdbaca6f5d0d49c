#pragma once

#include "LumivaneCore/JSONStore.h"
#include "LumivaneCore/Schedule.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <functional>
#include <optional>

namespace Lumivane {

class ActivityLog;
class Clock;
class FlightRecorder;
class Notifications;
class ScheduleHost;
class SessionEvents;
class TimeEvents;

// Carries out the schedules: one timer for the earliest next firing of all of them, and a catch-up at
// launch, on wake and on changes of the clock, the day or the time zone that applies only the latest
// firing missed since the last arming.
//
// One run at a time: a catch-up or a timer's firing that is asked for while another runs is folded
// into one more catch-up after it, which starts from the arming that run ended with, so one missed
// firing is never applied twice. Lives on the main thread.
class Scheduler final : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        FlightRecorder& recorder;
        ActivityLog& activity;
        // "schedules-checked.json": when the runner last armed.
        QString checkedPath;
        // The user's time zone, read at each use.
        std::function<QTimeZone()> zone = [] { return QTimeZone::systemTimeZone(); };
        // When given, "app.vane.schedulesChanged" re-arms.
        Notifications* notifications = nullptr;
    };

    // Catches up from the saved arming (at most a day back) once the first refresh has ended, or arms
    // at once when nothing was saved.
    Scheduler(ScheduleHost& host, Clock& clock, Services services, QObject* parent = nullptr);
    ~Scheduler() override;

    // Re-arms from now.
    void schedule();
    // The machine woke from sleep.
    void wake();
    // The wall clock, the time zone or the day changed; `because` names the event.
    void timeChanged(const QString& because);
    // Catches up on every wake and every change of time the platform reports.
    void observe(SessionEvents& session, TimeEvents& time);

    // The firing the timer waits for; none while idle or running.
    std::optional<QDateTime> armedFor() const { return m_armedFor; }
    // Missed firings count from here.
    QDateTime armedAt() const { return m_armedAt; }
    // A catch-up or a firing is running.
    bool running() const { return m_running; }

    // The latest firing of any schedule in (from, now], and its schedule; a tie goes to the schedule
    // listed first. Firings more than a search window before now are never the latest, so the search
    // starts no earlier than that.
    struct Missed
    {
        QDateTime at;
        Schedule schedule;
    };
    static std::optional<Missed> latestMissed(const std::vector<Schedule>& schedules, const QDateTime& from,
        const QDateTime& now, const QTimeZone& zone, const std::optional<SolarTimes>& solar);

private:
    void requestCatchUp();
    // One run: a timer's firing, or a catch-up from the last arming; then catch-ups for whatever was
    // asked for or came due meanwhile.
    QCoro::Task<> run(std::optional<Missed> firing, bool atLaunch);
    QCoro::Task<> waitForFirstRefresh();
    QCoro::Task<> catchUp(QDateTime from);
    bool dueSince(const QDateTime& from) const;
    QCoro::Task<> fire(Schedule due);
    QCoro::Task<> waitAndFire(std::uint64_t generation, QDateTime at, Schedule due);
    void disarm();

    ScheduleHost& m_host;
    Clock& m_clock;
    Services m_services;
    JSONStore<QDateTime> m_checked;
    QDateTime m_armedAt;
    // Firings up to here have been dealt with by the running run.
    QDateTime m_coveredUntil;
    std::optional<QDateTime> m_armedFor;
    // Bumped at every disarming; a waiting timer whose generation is older does nothing.
    std::uint64_t m_generation = 0;
    bool m_running = false;
    bool m_again = false;
};

} // namespace Lumivane
