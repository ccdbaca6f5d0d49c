/*
 * Checks a simulated clock and the helper that starts coroutine tasks. The clock keeps monotonic,
 * boot and wall time: sleeping moves all of them together, a machine suspend leaves monotonic time
 * still, and setting the wall touches nothing else. By default a sleep moves time itself; with
 * auto-advance off, coroutines and blocked threads wait until advance reaches their due time. The
 * StartTask tests rely on the Qt event loop to begin the task.
 */
#include "Platform/Simulated/VirtualClock.h"

#include "Platform/StartTask.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Lumivane;
using namespace std::chrono_literals;

TEST(VirtualClock, BlockingSleepAdvancesEveryClockAtOnce)
{
    VirtualClock clock;
    const QDateTime wallStart = clock.wallTime();
    clock.sleepFor(55ms);
    // A negative duration counts as no sleep: the readings stay at 55 ms instead of falling to 50.
    clock.sleepFor(-5ms);
    EXPECT_EQ(clock.monotonic(), 55ms);
    EXPECT_EQ(clock.bootTime(), 55ms);
    EXPECT_EQ(wallStart.msecsTo(clock.wallTime()), 55);
}

TEST(VirtualClock, MachineSleepMovesBootAndWallTimeOnly)
{
    VirtualClock clock;
    clock.suspendMachine(10s);
    EXPECT_EQ(clock.monotonic(), 0ms);
    EXPECT_EQ(clock.bootTime(), 10s);
}

TEST(VirtualClock, SettingTheWallClockLeavesTheOthers)
{
    VirtualClock clock;
    clock.sleepFor(1s);
    const QDateTime earlier = clock.wallTime().addDays(-1);
    clock.setWallTime(earlier);
    EXPECT_EQ(clock.wallTime(), earlier);
    EXPECT_EQ(clock.monotonic(), 1s);
    // Wall time runs on from the value it was set to, while monotonic time was not turned back
    // with it.
    clock.sleepFor(1s);
    EXPECT_EQ(clock.wallTime(), earlier.addSecs(1));
}

TEST(VirtualClock, CoroutineSleepersWakeInTimeOrderOnManualAdvance)
{
    VirtualClock clock;
    clock.setAutoAdvance(false);
    std::vector<std::pair<int, Clock::Duration>> woken;
    auto sleeper = [&](int tag, Clock::Duration d) -> QCoro::Task<> {
        co_await clock.sleep(d);
        woken.emplace_back(tag, clock.monotonic());
    };
    // A QCoro::Task runs at once up to its first suspension, so all three sleepers are waiting
    // from 0 ms before time moves.
    auto a = sleeper(1, 500ms);
    auto b = sleeper(2, 200ms);
    auto c = sleeper(3, 900ms);
    // One step of 600 ms passes two due times. Each sleeper still reads its own, 200 ms and then
    // 500 ms, and the clock ends at 600 ms with the 900 ms sleeper left waiting.
    clock.advance(600ms);
    ASSERT_EQ(woken.size(), 2u);
    EXPECT_EQ(woken[0], std::make_pair(2, Clock::Duration(200ms)));
    EXPECT_EQ(woken[1], std::make_pair(1, Clock::Duration(500ms)));
    EXPECT_EQ(clock.monotonic(), 600ms);
    EXPECT_EQ(clock.pendingSleepers(), 1);
    // 600 + 300 reaches 900 ms exactly, so a sleeper wakes when its due time is reached, not only
    // once it has passed.
    clock.advance(300ms);
    EXPECT_EQ(woken.size(), 3u);
}

TEST(VirtualClock, AutoAdvanceJumpsToEachWakeUp)
{
    VirtualClock clock;
    std::vector<Clock::Duration> times;
    auto chain = [&]() -> QCoro::Task<> {
        co_await clock.sleep(2s);
        times.push_back(clock.monotonic());
        co_await clock.sleep(450ms);
        times.push_back(clock.monotonic());
    };
    QCoro::waitFor(chain());
    // The second sleep counts from the first wake-up: 2000 + 450 = 2450 ms.
    EXPECT_EQ(times, (std::vector<Clock::Duration> { 2s, 2450ms }));
}

TEST(VirtualClock, ManualBlockingSleepWaitsForAdvance)
{
    VirtualClock clock;
    clock.setAutoAdvance(false);
    std::atomic<bool> done = false;
    std::thread worker([&] {
        clock.sleepFor(100ms);
        done = true;
    });
    // Time moves only once the worker sleeps: a sleep begun after the advance would wait past it.
    clock.waitForBlockedSleepers(1);
    clock.advance(99ms);
    EXPECT_FALSE(done);
    EXPECT_EQ(clock.blockedSleepers(), 1);
    clock.advance(1ms);
    // The worker may be woken but not yet have stored done, so the flag is read only after the
    // join.
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(clock.blockedSleepers(), 0);
    EXPECT_EQ(clock.monotonic(), 100ms);
}

TEST(VirtualClock, SleepersStillWaitingWhenTheClockGoesAreWoken)
{
    // Held by pointer so that the clock can be destroyed in the middle of the test while both
    // sleepers are suspended on it.
    auto clock = std::make_unique<VirtualClock>();
    clock->setAutoAdvance(false);
    std::vector<int> woken;
    auto sleeper = [&woken](int tag, Clock::Duration duration, Clock& on) -> QCoro::Task<> {
        co_await on.sleep(duration);
        woken.push_back(tag);
        // A sleep begun while the clock goes ends at once.
        co_await on.sleep(duration);
        woken.push_back(-tag);
    };
    auto later = sleeper(1, 5s, *clock);
    auto sooner = sleeper(2, 1s, *clock);
    // Destroying the clock resumes the sleepers in order of due time, 1 s before 5 s. Each runs to
    // its end before the next is woken, which gives 2, -2, 1, -1.
    clock.reset();
    EXPECT_TRUE(later.isReady());
    EXPECT_TRUE(sooner.isReady());
    EXPECT_EQ(woken, (std::vector<int> { 2, -2, 1, -1 }));
}

TEST(StartTask, RunsAfterTheCallerReturnsAndKeepsCapturesAlive)
{
    QObject context;
    std::vector<int> order;
    VirtualClock clock;
    auto captured = std::make_shared<int>(7);
    // A coroutine lambda reads its captures from the lambda object even after suspending, so
    // startTask has to keep that object alive until the task ends.
    startTask(&context, [&order, &clock, captured]() -> QCoro::Task<> {
        order.push_back(*captured);
        co_await clock.sleep(1s);
        order.push_back(*captured + 1);
    });
    order.push_back(1);
    // Drops the caller's share, so the 7 now lives only through the lambda's copy.
    captured.reset();
    // Runs the event loop past the task's own 1 s sleep, which lets it start after the 1 was
    // pushed and then finish with 7 and 8.
    QCoro::waitFor(clock.sleep(2s));
    EXPECT_EQ(order, (std::vector<int> { 1, 7, 8 }));
}

TEST(StartTask, NothingRunsWhenTheContextIsGone)
{
    bool ran = false;
    {
        QObject context;
        startTask(&context, [&ran]() -> QCoro::Task<> {
            ran = true;
            co_return;
        });
    }
    // The context went before the loop had a chance to run, so a start not tied to it would show
    // up here.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}
