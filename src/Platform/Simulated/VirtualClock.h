#pragma once

#include "Clock.h"

#include <QObject>
#include <condition_variable>
#include <coroutine>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Lumivane {

// A clock on virtual time for tests and simulated runs.
//
// With automatic advance (the default), a blocking sleep moves time forward at once, and coroutine
// sleeps are woken in time order from the event loop, time jumping to each wake-up. Without it, time
// moves only through advance(): blocking sleeps wait for it and coroutine sleeps wake as it passes them.
// Coroutines are resumed on the thread the clock lives on; those still asleep when the clock goes are
// woken then.
class VirtualClock final : public QObject, public Clock
{
    Q_OBJECT

public:
    explicit VirtualClock(
        QDateTime wallStart = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC), QObject* parent = nullptr);
    ~VirtualClock() override;

    Duration monotonic() const override;
    Duration bootTime() const override;
    QDateTime wallTime() const override;
    void sleepFor(Duration duration) override;
    QCoro::Task<> sleep(Duration duration) override;

    void setAutoAdvance(bool on);
    bool autoAdvance() const;

    // Moves every clock forward, waking the sleepers whose time has come, in time order.
    void advance(Duration duration);
    // The machine sleeps: boot time and wall time move, monotonic time does not.
    void suspendMachine(Duration duration);
    // Sets the wall clock alone, as a user changing the date would.
    void setWallTime(const QDateTime& wallTime);

    // Coroutine sleepers not yet woken.
    int pendingSleepers() const;
    // Threads waiting in a blocking sleep for time to be advanced.
    int blockedSleepers() const;
    // Waits until at least count threads wait in a blocking sleep, so that time is advanced only once
    // they measure from the time before it.
    void waitForBlockedSleepers(int count);

private:
    struct Sleeper
    {
        Duration wakeAt;
        std::uint64_t order;
        std::coroutine_handle<> handle;
    };
    struct SleepAwaiter;

    // False when the clock is going: the sleep ends at once.
    bool addSleeper(Duration wakeAt, std::coroutine_handle<> handle);
    void scheduleAutoWake();
    void wakeDue();

    mutable std::mutex m_mutex;
    std::condition_variable m_advanced;
    Duration m_monotonic {};
    Duration m_suspended {};
    qint64 m_wallOffsetMs = 0;
    QDateTime m_wallStart;
    bool m_autoAdvance = true;
    std::uint64_t m_nextOrder = 0;
    std::vector<Sleeper> m_sleepers;
    int m_blockedSleepers = 0;
    bool m_ending = false;
};

} // namespace Lumivane
