/*
 * Reads the kernel's clocks through clock_gettime and the wall clock through Qt. Of the two waits,
 * sleepFor blocks the calling thread, while sleep suspends a coroutine on a QTimer and so needs
 * the thread's event loop running.
 */
#include "SystemClock.h"

#include <QCoroTimer>
#include <QTimer>
#include <ctime>
#include <thread>

namespace Lumivane {

namespace {

Clock::Duration readClock(clockid_t id)
{
    timespec ts {};
    clock_gettime(id, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

} // namespace

Clock::Duration SystemClock::monotonic() const
{
    return readClock(CLOCK_MONOTONIC);
}

Clock::Duration SystemClock::bootTime() const
{
    return readClock(CLOCK_BOOTTIME);
}

QDateTime SystemClock::wallTime() const
{
    return QDateTime::currentDateTimeUtc();
}

void SystemClock::sleepFor(Duration duration)
{
    if (duration > Duration::zero())
        std::this_thread::sleep_for(duration);
}

QCoro::Task<> SystemClock::sleep(Duration duration)
{
    if (duration <= Duration::zero())
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    // Rounds up so that the wait is not cut short: 1.2 ms starts a 2 ms timer.
    timer.start(std::chrono::ceil<std::chrono::milliseconds>(duration));
    co_await timer;
}

} // namespace Lumivane
