/*
 * Checks the on-screen card over time: up for the seconds asked for, then fading for 260 ms while
 * its window remains, then gone. Two states are followed, visible for the card and on screen for
 * the window. The simulated clock moves only when told and the waits run as queued tasks, so a
 * step needs the event loop turned as well as the clock advanced.
 */
#include "Panel/OnScreenDisplayTiming.h"

#include "Platform/Simulated/VirtualClock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace {

class OnScreenDisplayTimingTest : public testing::Test
{
protected:
    void SetUp() override { clock.setAutoAdvance(false); }
    // Every wait runs out, so that no task is left suspended.
    void TearDown() override
    {
        // The first jump ends the show's wait, and only then does the fade's wait begin, from the
        // new time; the extra second outlasts its 260 ms.
        pass(std::chrono::seconds(1'000'000'001));
        pass(1s);
    }

    // Lets queued tasks start, then moves time on, then lets what that queued start.
    void pass(Clock::Duration duration)
    {
        // Without this turn a show just made would start its wait after the advance and end too
        // late.
        QCoreApplication::processEvents();
        clock.advance(duration);
        QCoreApplication::processEvents();
    }

    VirtualClock clock;
    OnScreenDisplayTiming timing { clock };
};

} // namespace

TEST_F(OnScreenDisplayTimingTest, StaysUpForItsSecondsThenFadesAndGoes)
{
    EXPECT_FALSE(timing.isVisible());
    EXPECT_FALSE(timing.isOnScreen());
    timing.show(1.5);
    EXPECT_TRUE(timing.isVisible());
    EXPECT_TRUE(timing.isOnScreen());

    pass(1499ms);
    EXPECT_TRUE(timing.isVisible());
    pass(1ms);
    EXPECT_FALSE(timing.isVisible());
    EXPECT_TRUE(timing.isOnScreen()) << "the card fades on screen";
    pass(259ms);
    EXPECT_TRUE(timing.isOnScreen());
    pass(1ms);
    EXPECT_FALSE(timing.isOnScreen());
}

TEST_F(OnScreenDisplayTimingTest, ShowWhileShownRestartsTheTime)
{
    int visibleChanges = 0;
    QObject::connect(&timing, &OnScreenDisplayTiming::visibleChanged, [&] { ++visibleChanges; });
    timing.show(1.0);
    // The second show comes at 100 ms and so ends at 1100 ms. The checks fall at 1000 ms, where
    // the first would have hidden the card, at 1099 ms and at 1100 ms.
    pass(100ms);
    timing.show(1.0);
    pass(900ms);
    EXPECT_TRUE(timing.isVisible()) << "the first show's hide was cancelled";
    pass(99ms);
    EXPECT_TRUE(timing.isVisible());
    pass(1ms);
    EXPECT_FALSE(timing.isVisible());
    EXPECT_EQ(visibleChanges, 2);
}

TEST_F(OnScreenDisplayTimingTest, ShowDuringTheFadeKeepsTheWindowUp)
{
    timing.show(1.0);
    pass(1000ms);
    ASSERT_FALSE(timing.isVisible());
    pass(100ms);
    // Shown again at 1100 ms: the old fade would have ended at 1260 ms, and the new hide is due at
    // 3100 ms.
    timing.show(2.0);
    EXPECT_TRUE(timing.isVisible());
    pass(160ms); // the first fade's end
    EXPECT_TRUE(timing.isOnScreen());
    EXPECT_TRUE(timing.isVisible());
    pass(1840ms);
    EXPECT_FALSE(timing.isVisible());
    pass(260ms);
    EXPECT_FALSE(timing.isOnScreen());
}

TEST_F(OnScreenDisplayTimingTest, NoTimeDismissesAtOnceAfterTheCallerReturns)
{
    for (const double seconds : { 0.0, -3.0, std::numeric_limits<double>::quiet_NaN() }) {
        timing.show(seconds);
        EXPECT_TRUE(timing.isVisible()) << seconds;
        // The hide is queued even with no time to wait; it needs a turn of the event loop but no
        // advance of the clock.
        QCoreApplication::processEvents();
        EXPECT_FALSE(timing.isVisible()) << seconds;
        EXPECT_TRUE(timing.isOnScreen()) << seconds;
        pass(260ms);
        EXPECT_FALSE(timing.isOnScreen()) << seconds;
    }
}

TEST_F(OnScreenDisplayTimingTest, DismissFadesThenTakesTheWindowOff)
{
    timing.show(60.0);
    pass(0ms);
    timing.dismiss();
    EXPECT_FALSE(timing.isVisible());
    pass(260ms);
    EXPECT_FALSE(timing.isOnScreen());
    // The show's own hide comes later and changes nothing.
    int onScreenChanges = 0;
    QObject::connect(&timing, &OnScreenDisplayTiming::onScreenChanged, [&] { ++onScreenChanges; });
    pass(60s);
    EXPECT_EQ(onScreenChanges, 0);
}

TEST_F(OnScreenDisplayTimingTest, AVeryLongTimeStillWaits)
{
    // 1e300 seconds fits no 64-bit count, so the wait has to be limited before it is turned into a
    // duration.
    timing.show(1e300);
    pass(24h * 365);
    EXPECT_TRUE(timing.isVisible());
}

TEST(OnScreenDisplayTiming, WaitsOutliveTheObject)
{
    VirtualClock clock;
    clock.setAutoAdvance(false);
    auto timing = std::make_unique<OnScreenDisplayTiming>(clock);
    timing->show(1.0);
    QCoreApplication::processEvents();
    // The wait is already running when its object goes, so it must finish without touching the
    // object and leave no sleeper behind.
    timing.reset();
    clock.advance(2s);
    QCoreApplication::processEvents();
    EXPECT_EQ(clock.pendingSleepers(), 0);
}
