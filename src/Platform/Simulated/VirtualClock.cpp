/*
 * Keeps time as plain numbers under one mutex. Blocking sleepers wait on a condition variable,
 * while coroutine sleepers are parked as handles in a list that advance(), wakeDue() and the
 * destructor empty. Handles are resumed only after the mutex is released, because a woken
 * coroutine may read the clock or sleep again. Boot and wall time are derived from monotonic time
 * plus the suspended time.
 */
#include "VirtualClock.h"

#include <QMetaObject>
#include <algorithm>

namespace Lumivane {

// Hands the coroutine to the clock's sleeper list. When addSleeper() returns false,
// await_suspend() does too, and the coroutine carries on at once instead of suspending.
struct VirtualClock::SleepAwaiter
{
    VirtualClock* clock;
    Duration wakeAt;

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle) { return clock->addSleeper(wakeAt, handle); }
    void await_resume() const noexcept { }
};

VirtualClock::VirtualClock(QDateTime wallStart, QObject* parent)
    : QObject(parent)
    , m_wallStart(std::move(wallStart))
{ }

VirtualClock::~VirtualClock()
{
    // A coroutine sleep never outlives its clock: whoever still sleeps on it wakes now, in time order,
    // rather than waiting for ever on a clock that is gone. Sleeps begun meanwhile end at once.
    std::vector<Sleeper> left;
    {
        std::lock_guard lock(m_mutex);
        // Set under the same lock as the swap, so no sleeper can slip into the list after it has
        // been emptied for the last time.
        m_ending = true;
        left.swap(m_sleepers);
    }
    std::stable_sort(left.begin(), left.end(), [](const Sleeper& a, const Sleeper& b) {
        return a.wakeAt != b.wakeAt ? a.wakeAt < b.wakeAt : a.order < b.order;
    });
    for (const Sleeper& sleeper : left)
        sleeper.handle.resume();
}

Clock::Duration VirtualClock::monotonic() const
{
    std::lock_guard lock(m_mutex);
    return m_monotonic;
}

Clock::Duration VirtualClock::bootTime() const
{
    std::lock_guard lock(m_mutex);
    return m_monotonic + m_suspended;
}

QDateTime VirtualClock::wallTime() const
{
    std::lock_guard lock(m_mutex);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(m_monotonic + m_suspended);
    // With a 12:00 start, 10 s of monotonic time and 60 s suspended, this gives 12:01:10 plus the
    // offset left by setWallTime().
    return m_wallStart.addMSecs(elapsed.count() + m_wallOffsetMs);
}

void VirtualClock::sleepFor(Duration duration)
{
    if (duration <= Duration::zero())
        return;
    std::unique_lock lock(m_mutex);
    if (m_autoAdvance) {
        m_monotonic += duration;
        lock.unlock();
        m_advanced.notify_all();
        // Queued rather than called, since a blocking sleep may run on another thread and
        // coroutines must resume on the clock's own.
        QMetaObject::invokeMethod(this, &VirtualClock::wakeDue, Qt::QueuedConnection);
        return;
    }
    // The wake time is fixed before the sleeper is counted, so whoever sees the count in
    // waitForBlockedSleepers() can advance by the full duration and release it.
    const Duration wakeAt = m_monotonic + duration;
    ++m_blockedSleepers;
    m_advanced.notify_all();
    // Switching automatic advance on also ends the wait, even if time has not reached wakeAt.
    m_advanced.wait(lock, [&] { return m_monotonic >= wakeAt || m_autoAdvance; });
    --m_blockedSleepers;
}

QCoro::Task<> VirtualClock::sleep(Duration duration)
{
    if (duration <= Duration::zero())
        co_return;
    co_await SleepAwaiter { this, monotonic() + duration };
}

void VirtualClock::setAutoAdvance(bool on)
{
    {
        std::lock_guard lock(m_mutex);
        m_autoAdvance = on;
    }
    m_advanced.notify_all();
    if (on)
        scheduleAutoWake();
}

bool VirtualClock::autoAdvance() const
{
    std::lock_guard lock(m_mutex);
    return m_autoAdvance;
}

void VirtualClock::advance(Duration duration)
{
    if (duration < Duration::zero())
        return;
    // Fixed once for the whole call. Advancing by 10 s from 5 s gives 15 s: a sleeper due at 8 s
    // that then sleeps 4 s more wakes again at 12 s within this call.
    const Duration target = monotonic() + duration;
    // Wake sleepers one moment at a time, so that a woken coroutine that sleeps again before the target
    // is woken in its turn.
    for (;;) {
        std::coroutine_handle<> next;
        {
            std::lock_guard lock(m_mutex);
            const auto earliest = std::min_element(
                m_sleepers.begin(), m_sleepers.end(), [](const Sleeper& a, const Sleeper& b) {
                    return a.wakeAt != b.wakeAt ? a.wakeAt < b.wakeAt : a.order < b.order;
                });
            if (earliest == m_sleepers.end() || earliest->wakeAt > target) {
                // Time never runs backwards here, even if it was moved past the target while
                // sleepers were being resumed.
                m_monotonic = std::max(m_monotonic, target);
                break;
            }
            m_monotonic = std::max(m_monotonic, earliest->wakeAt);
            next = earliest->handle;
            // Removed before it is resumed: the coroutine may add a sleeper, which can invalidate
            // the iterator, and a handle must not be resumed twice.
            m_sleepers.erase(earliest);
        }
        m_advanced.notify_all();
        next.resume();
    }
    m_advanced.notify_all();
}

void VirtualClock::suspendMachine(Duration duration)
{
    std::lock_guard lock(m_mutex);
    m_suspended += duration;
}

void VirtualClock::setWallTime(const QDateTime& wallTime)
{
    std::lock_guard lock(m_mutex);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(m_monotonic + m_suspended);
    // Setting 13:00 ten minutes after a 12:00 start stores 60 - 10 = 50 minutes, so wallTime()
    // yields 12:00 + 10 + 50 minutes.
    m_wallOffsetMs = m_wallStart.msecsTo(wallTime) - elapsed.count();
}

int VirtualClock::pendingSleepers() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_sleepers.size());
}

int VirtualClock::blockedSleepers() const
{
    std::lock_guard lock(m_mutex);
    return m_blockedSleepers;
}

void VirtualClock::waitForBlockedSleepers(int count)
{
    std::unique_lock lock(m_mutex);
    m_advanced.wait(lock, [&] { return m_blockedSleepers >= count; });
}

bool VirtualClock::addSleeper(Duration wakeAt, std::coroutine_handle<> handle)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_ending)
            return false;
        m_sleepers.push_back({ wakeAt, m_nextOrder++, handle });
    }
    // Called with the lock released, because autoAdvance() takes the same non-recursive mutex.
    scheduleAutoWake();
    return true;
}

void VirtualClock::scheduleAutoWake()
{
    if (autoAdvance())
        QMetaObject::invokeMethod(this, &VirtualClock::wakeDue, Qt::QueuedConnection);
}

// Automatic advance: jump to the earliest sleeper and wake everyone due then. One moment per turn of
// the event loop, so work queued by the woken coroutines runs before time moves on.
void VirtualClock::wakeDue()
{
    std::vector<std::coroutine_handle<>> due;
    {
        std::lock_guard lock(m_mutex);
        if (!m_autoAdvance || m_sleepers.empty())
            return;
        std::stable_sort(m_sleepers.begin(), m_sleepers.end(), [](const Sleeper& a, const Sleeper& b) {
            return a.wakeAt != b.wakeAt ? a.wakeAt < b.wakeAt : a.order < b.order;
        });
        // A blocking sleep may already have moved time past the earliest wake-up; the maximum
        // keeps it there, and everyone due by then wakes together.
        const Duration moment = std::max(m_monotonic, m_sleepers.front().wakeAt);
        m_monotonic = moment;
        auto it = m_sleepers.begin();
        while (it != m_sleepers.end() && it->wakeAt <= moment)
            due.push_back((it++)->handle);
        m_sleepers.erase(m_sleepers.begin(), it);
        if (!m_sleepers.empty())
            QMetaObject::invokeMethod(this, &VirtualClock::wakeDue, Qt::QueuedConnection);
    }
    m_advanced.notify_all();
    for (auto handle : due)
        handle.resume();
}

} // namespace Lumivane
