#include "Scheduler.h"

#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FileError.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/Notifications.h"
#include "Platform/Clock.h"
#include "Platform/SessionEvents.h"
#include "Platform/StartTask.h"
#include "Platform/TimeEvents.h"
#include "ScheduleHost.h"

#include <QPointer>
#include <algorithm>
#include <chrono>

namespace Lumivane {

namespace {

using namespace std::chrono_literals;

// Stands for a runner that has never armed.
QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

// How far back a launch counts missed firings.
constexpr qint64 launchLookBackSeconds = 86'400;
// A schedule fires at most once a day and at least once a week, so the latest firing before now lies
// within this many days of it; older firings never need to be walked.
constexpr qint64 searchWindowDays = 8;
// Firings walked per schedule; more than a search window can hold.
constexpr int stepsPerSchedule = 32;
// The launch catch-up polls for the first refresh this often, at most this many times.
constexpr auto refreshPoll = 250ms;
constexpr int refreshPolls = 60;
// A timer's wait is cut into slices, so that a wait that was replaced ends soon after.
constexpr Clock::Duration waitSlice = 60s;

} // namespace

Scheduler::Scheduler(ScheduleHost& host, Clock& clock, Services services, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_clock(clock)
    , m_services(std::move(services))
    , m_checked(m_services.checkedPath, distantPast, m_services.recorder, clock)
    , m_armedAt(clock.wallTime())
{
    const QDateTime stored = m_checked.load();
    if (stored > distantPast()) {
        m_armedAt = std::max(stored, m_clock.wallTime().addSecs(-launchLookBackSeconds));
        // Nothing is armed until the launch catch-up ends; requests meanwhile run after it.
        m_running = true;
        startTask(this, [this] { return run(std::nullopt, true); });
    } else {
        schedule();
    }
    if (m_services.notifications) {
        connect(m_services.notifications, &Notifications::posted, this, [this](const QString& name) {
            if (name == Notifications::schedulesChanged)
                schedule();
        });
    }
}

Scheduler::~Scheduler() = default;

void Scheduler::wake()
{
    requestCatchUp();
}

void Scheduler::timeChanged(const QString& because)
{
    m_services.recorder.record(
        QStringLiteral("schedule-rearmed"), { { QStringLiteral("because"), because } });
    requestCatchUp();
}

void Scheduler::observe(SessionEvents& session, TimeEvents& time)
{
    connect(&session, &SessionEvents::woke, this, &Scheduler::wake);
    connect(&time, &TimeEvents::changed, this, &Scheduler::timeChanged);
}

void Scheduler::requestCatchUp()
{
    if (m_running) {
        m_again = true;
        return;
    }
    m_running = true;
    startTask(this, [this] { return run(std::nullopt, false); });
}

QCoro::Task<> Scheduler::run(std::optional<Missed> firing, bool atLaunch)
{
    const QPointer<Scheduler> self(this);
    // Taken before the launch's wait, so that a re-arming meanwhile (the schedules edited at once)
    // does not hide the firings missed before the launch.
    const QDateTime from = m_armedAt;
    if (atLaunch) {
        co_await waitForFirstRefresh();
        if (!self)
            co_return;
    }
    if (firing) {
        m_coveredUntil = firing->at;
        co_await fire(firing->schedule);
    } else {
        co_await catchUp(from);
    }
    if (!self)
        co_return;
    // Requests that came meanwhile, and firings that came due while a preset was being applied, are
    // caught up from where this run looked, so nothing it applied is applied again.
    while (m_again || dueSince(m_coveredUntil)) {
        m_again = false;
        co_await catchUp(m_coveredUntil);
        if (!self)
            co_return;
    }
    m_running = false;
}

bool Scheduler::dueSince(const QDateTime& from) const
{
    return latestMissed(
        m_host.schedules(), from, m_clock.wallTime(), m_services.zone(), m_host.solarLocation())
        .has_value();
}

QCoro::Task<> Scheduler::waitForFirstRefresh()
{
    const QPointer<Scheduler> self(this);
    for (int poll = 0; poll < refreshPolls && !m_host.lastRefresh(); ++poll) {
        co_await m_clock.sleep(refreshPoll);
        if (!self)
            co_return;
    }
}

std::optional<Scheduler::Missed> Scheduler::latestMissed(const std::vector<Schedule>& schedules,
    const QDateTime& from, const QDateTime& now, const QTimeZone& zone,
    const std::optional<SolarTimes>& solar)
{
    const QDateTime start = std::max(from, now.addDays(-searchWindowDays));
    std::optional<Missed> best;
    for (const Schedule& schedule : schedules) {
        QDateTime cursor = start;
        std::optional<QDateTime> last;
        for (int step = 0; step < stepsPerSchedule; ++step) {
            const std::optional<QDateTime> next = schedule.nextFire(cursor, zone, solar);
            if (!next || *next > now)
                break;
            last = next;
            cursor = *next;
        }
        if (last && (!best || *last > best->at))
            best = Missed { *last, schedule };
    }
    return best;
}

QCoro::Task<> Scheduler::catchUp(QDateTime from)
{
    disarm();
    const QDateTime now = m_clock.wallTime();
    m_coveredUntil = now;
    const std::optional<Missed> missed
        = latestMissed(m_host.schedules(), from, now, m_services.zone(), m_host.solarLocation());
    if (!missed) {
        schedule();
        co_return;
    }
    m_services.recorder.record(QStringLiteral("schedule-caught-up"),
        { { QStringLiteral("trigger"), missed->schedule.trigger.label() } });
    co_await fire(missed->schedule);
}

QCoro::Task<> Scheduler::fire(Schedule due)
{
    const QPointer<Scheduler> self(this);
    const std::vector<Preset> presets = m_host.presets();
    const auto preset = std::find_if(presets.begin(), presets.end(),
        [&](const Preset& candidate) { return candidate.id == due.presetID; });
    if (preset != presets.end()) {
        co_await m_host.apply(*preset, true);
        if (!self)
            co_return;
        m_services.recorder.record(
            QStringLiteral("schedule-fired"), { { QStringLiteral("preset"), preset->name } });
        m_services.activity.moment(ActivityKind::schedule, preset->name,
            due.trigger.label(QLocale()) + QLatin1Char('.'), m_clock.wallTime());
    } else {
        m_services.recorder.record(
            QStringLiteral("schedule-orphaned"), { { QStringLiteral("trigger"), due.trigger.label() } });
    }
    schedule();
}

void Scheduler::disarm()
{
    ++m_generation;
    m_armedFor.reset();
}

void Scheduler::schedule()
{
    disarm();
    const std::optional<SolarTimes> solar = m_host.solarLocation();
    const QDateTime now = m_clock.wallTime();
    m_armedAt = now;
    try {
        m_checked.save(now);
    } catch (const FileError& error) {
        m_services.recorder.record(QStringLiteral("save-failed"),
            { { QStringLiteral("file"), QStringLiteral("schedules-checked") },
                { QStringLiteral("error"), error.text() } });
    }
    const QTimeZone zone = m_services.zone();
    std::optional<Missed> earliest;
    for (const Schedule& candidate : m_host.schedules()) {
        const std::optional<QDateTime> next = candidate.nextFire(now, zone, solar);
        if (next && (!earliest || *next < earliest->at))
            earliest = Missed { *next, candidate };
    }
    if (!earliest)
        return;
    m_armedFor = earliest->at;
    const std::uint64_t generation = m_generation;
    startTask(this, [this, generation, at = earliest->at, due = earliest->schedule] {
        return waitAndFire(generation, at, due);
    });
}

// Waits on the wall clock itself: a wait that ends before the firing's moment (a timer that runs early,
// or a wall clock that was slewed or set back meanwhile) waits again for the rest, so a firing never
// comes early and never twice.
QCoro::Task<> Scheduler::waitAndFire(std::uint64_t generation, QDateTime at, Schedule due)
{
    const QPointer<Scheduler> self(this);
    for (;;) {
        if (!self || generation != m_generation)
            co_return;
        const qint64 left = m_clock.wallTime().msecsTo(at);
        if (left <= 0)
            break;
        co_await m_clock.sleep(std::min<Clock::Duration>(std::chrono::milliseconds(left), waitSlice));
    }
    m_armedFor.reset();
    if (m_running) {
        // A catch-up is running; it looks again when it ends and finds this firing.
        m_again = true;
        co_return;
    }
    m_running = true;
    // Built before the await: GCC 12 destroys a braced temporary in an awaited call twice, which freed
    // the firing's date while the runner still shared it.
    std::optional<Missed> firing = Missed { std::move(at), std::move(due) };
    co_await run(std::move(firing), false);
}

} // namespace Lumivane
