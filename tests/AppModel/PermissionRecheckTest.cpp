/*
 * Checks when a view that waits for a permission asks again: at once when it appears, on
 * activation, a focus change or a resume, and once per interval while the permission is missing.
 * The tests count callbacks and move a virtual clock by hand, which makes each deadline exact to
 * the millisecond. Polling needs both a visible view and a missing permission; ending either stops
 * it.
 */
#include "AppModel/PermissionRecheck.h"

#include "Simulated/VirtualClock.h"

#include <QGuiApplication>
#include <QWindow>
#include <chrono>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using namespace std::chrono_literals;

class PermissionRecheckTest : public testing::Test
{
protected:
    // Time moves only when a test advances it. Otherwise a sleeping loop could run ahead and spoil
    // the counts.
    PermissionRecheckTest() { clock.setAutoAdvance(false); }
    ~PermissionRecheckTest() override
    {
        // Loops still asleep wake, find themselves outdated and end.
        recheck.reset();
        clock.advance(10s);
    }

    // Calling this again destroys the earlier object, but calls keeps its count, so a test that
    // starts over has to reset it.
    void make(bool missing)
    {
        recheck = std::make_unique<PermissionRecheck>(clock, 1s, [this] {
            ++calls;
            if (onCall)
                onCall();
        });
        recheck->setMissing(missing);
    }

    // Declared before recheck, whose callback also uses calls and onCall, so all three outlive it.
    VirtualClock clock;
    int calls = 0;
    // Runs inside the callback after the count has gone up, so a test can change the state from
    // there.
    std::function<void()> onCall;
    std::unique_ptr<PermissionRecheck> recheck;
};

TEST_F(PermissionRecheckTest, NothingMissingMeansNoPollingButEveryTriggerFires)
{
    make(false);
    recheck->appear();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(recheck->isPolling());
    clock.advance(10s);
    EXPECT_EQ(calls, 1);

    // Sending the signal by hand stands in for a real activation. Only Active counts; Inactive
    // below adds no call.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(calls, 2);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(calls, 2);
    QWindow other;
    Q_EMIT qGuiApp->focusWindowChanged(&other);
    EXPECT_EQ(calls, 3);
    recheck->resumed();
    EXPECT_EQ(calls, 4);
    clock.advance(10s);
    EXPECT_EQ(calls, 4);
}

TEST_F(PermissionRecheckTest, PollingStartsOneIntervalAfterTheLoopAndRunsOncePerInterval)
{
    make(true);
    recheck->appear();
    EXPECT_EQ(calls, 1);
    clock.advance(999ms);
    EXPECT_EQ(calls, 1);
    clock.advance(1ms);
    EXPECT_EQ(calls, 2);
    // Three whole intervals add three calls to the two so far, which makes 5.
    clock.advance(3s);
    EXPECT_EQ(calls, 5);

    // Turning missing on later: the first periodic call is one whole interval after that.
    make(false);
    recheck->appear();
    // Cleared after appear(), so its immediate call is left out of the count.
    calls = 0;
    clock.advance(500ms);
    recheck->setMissing(true);
    clock.advance(999ms);
    EXPECT_EQ(calls, 0);
    clock.advance(1ms);
    EXPECT_EQ(calls, 1);
}

TEST_F(PermissionRecheckTest, FlippingMissingStopsAndRestartsTheLoop)
{
    make(true);
    // The owner finds the permission granted on the second periodic call.
    onCall = [this] {
        if (calls == 3)
            recheck->setMissing(false);
    };
    recheck->appear();
    // Appearing is call 1 and the two seconds bring calls 2 and 3. The third turns missing off
    // from inside the callback, and the loop must end there.
    clock.advance(2s);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(recheck->isPolling());
    clock.advance(10s);
    EXPECT_EQ(calls, 3);

    onCall = nullptr;
    clock.advance(300ms);
    recheck->setMissing(true);
    EXPECT_TRUE(recheck->isPolling());
    clock.advance(1s);
    EXPECT_EQ(calls, 4);
    // A flip back and forth within an interval starts the count afresh.
    clock.advance(600ms);
    recheck->setMissing(false);
    recheck->setMissing(true);
    // Now 1200 ms have passed since the last call but only 600 ms since the flip, so nothing is
    // due. The next 400 ms complete the new interval.
    clock.advance(600ms);
    EXPECT_EQ(calls, 4);
    clock.advance(400ms);
    EXPECT_EQ(calls, 5);
}

TEST_F(PermissionRecheckTest, AResumeRechecksAtOnceAndRestartsTheWait)
{
    make(true);
    recheck->appear();
    clock.advance(700ms);
    // The machine slept past the deadline; the clock did not count it.
    clock.suspendMachine(30s);
    recheck->resumed();
    EXPECT_EQ(calls, 2);
    // The wait starts again at the resume. Had the old one gone on, its remaining 300 ms would
    // have brought a call within this step.
    clock.advance(999ms);
    EXPECT_EQ(calls, 2);
    clock.advance(1ms);
    EXPECT_EQ(calls, 3);
}

TEST_F(PermissionRecheckTest, AGoneViewGetsNoFurtherCall)
{
    make(true);
    recheck->appear();
    clock.advance(500ms);
    recheck->disappear();
    // While the view is gone, neither elapsed time nor an activation nor a resume may reach the
    // callback.
    clock.advance(5s);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    recheck->resumed();
    EXPECT_EQ(calls, 1);

    recheck->appear();
    EXPECT_EQ(calls, 2);
    clock.advance(1s);
    EXPECT_EQ(calls, 3);
    // Destroyed while its loop sleeps.
    recheck.reset();
    clock.advance(5s);
    EXPECT_EQ(calls, 3);
}

} // namespace
} // namespace Lumivane
