#include "DayChangeTimer.h"

#include "StartTask.h"

#include <QPointer>
#include <algorithm>

namespace Lumivane {

namespace {

using namespace std::chrono_literals;

// A wait is cut into slices, so that one replaced by restart() ends soon after.
constexpr Clock::Duration waitSlice = 60s;

} // namespace

DayChangeTimer::DayChangeTimer(Clock& clock, std::function<QTimeZone()> zone, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_zone(std::move(zone))
{
    restart();
}

DayChangeTimer::~DayChangeTimer() = default;

QDateTime DayChangeTimer::nextDayStart(const QDateTime& now, const QTimeZone& zone)
{
    return now.toTimeZone(zone).date().addDays(1).startOfDay(zone);
}

void DayChangeTimer::restart()
{
    const std::uint64_t generation = ++m_generation;
    startTask(this, [this, generation] { return wait(generation); });
}

// Waits on the wall clock itself, so that a wait ending early (a slewed or set-back clock) waits again
// for the rest and the day never changes before midnight.
QCoro::Task<> DayChangeTimer::wait(std::uint64_t generation)
{
    const QPointer<DayChangeTimer> self(this);
    const QDateTime midnight = nextDayStart(m_clock.wallTime(), m_zone());
    for (;;) {
        const qint64 left = m_clock.wallTime().msecsTo(midnight);
        if (left <= 0)
            break;
        co_await m_clock.sleep(std::min<Clock::Duration>(std::chrono::milliseconds(left), waitSlice));
        if (!self || generation != m_generation)
            co_return;
    }
    Q_EMIT dayChanged();
    if (self && generation == m_generation)
        restart();
}

} // namespace Lumivane
