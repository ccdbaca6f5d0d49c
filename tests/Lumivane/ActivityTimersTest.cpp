/*
 * Checks the timers that save and tidy the activity log, and the table that decides whether the
 * welcome opens at launch. The log lives in a temporary folder and time is virtual, so an hour
 * passes in an instant and each deadline is tested a millisecond before it and at it. The timers
 * must be destroyed before the log and the clock they refer to.
 */
#include "Lumivane/ActivityTimers.h"

#include "AppTestSupport.h"
#include "Lumivane/WelcomeAtLaunch.h"
#include "LumivaneCore/ActivityLog.h"
#include "VirtualClock.h"

#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using namespace std::chrono_literals;
using Testing::drainEvents;

TEST(ActivityTimersTest, CheckpointsEveryHalfMinuteAndSweepsEveryHour)
{
    QTemporaryDir folder;
    VirtualClock clock(QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC));
    clock.setAutoAdvance(false);
    ActivityLog log(folder.filePath(QStringLiteral("activity.jsonl")));
    log.setKeepDays(7);
    // Thirty days old against seven to keep, so the first sweep must remove it.
    log.moment(ActivityKind::preset, QStringLiteral("Old"), std::nullopt, clock.wallTime().addDays(-30));
    // Moves the clock, lets the woken timers run in the event loop, then waits for work they gave
    // to the thread pool. Without the last step the file could be read before it is written.
    const auto advance = [&](Clock::Duration duration) {
        clock.advance(duration);
        drainEvents();
        QThreadPool::globalInstance()->waitForDone();
    };
    {
        ActivityTimers timers(log, clock);
        drainEvents();
        log.slider(ActivityKind::brightness, QStringLiteral("Studio"), 0.2, 0.5, clock.wallTime());
        advance(30s - 1ms);
        EXPECT_EQ(log.entries(3650, clock.wallTime()).size(), 0) << "the stretch is still open";
        advance(1ms);
        ASSERT_EQ(log.entries(3650, clock.wallTime()).size(), 1);

        // The old moment is in the file until the first sweep, an hour after the start.
        EXPECT_TRUE(Testing::readFile(log.path()).contains("Old"));
        // The steps so far add up to 30 s; this one leads to one millisecond short of the hour,
        // and the next reaches it.
        advance(1h - 30s - 1ms);
        EXPECT_TRUE(Testing::readFile(log.path()).contains("Old"));
        advance(1ms);
        EXPECT_FALSE(Testing::readFile(log.path()).contains("Old"));
        EXPECT_TRUE(Testing::readFile(log.path()).contains("Studio"));
    }
    // The timers' waits end and find them gone.
    advance(1h);
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST(WelcomeAtLaunchTest, Table)
{
    using Asked = std::optional<std::optional<WelcomePage>>;
    // The outer optional tells whether the welcome was asked for at all, the inner one whether a
    // page was named. The flag in the expected result is true where the welcome had not been seen,
    // even if it was asked for.
    struct Case
    {
        const char* name;
        Asked asked;
        bool seen;
        std::optional<WelcomeAtLaunch> expected;
    };
    const Case cases[] {
        { "first launch", std::nullopt, false, WelcomeAtLaunch { std::nullopt, true } },
        { "seen before", std::nullopt, true, std::nullopt },
        { "asked for a page though seen", Asked(WelcomePage::permission), true,
            WelcomeAtLaunch { WelcomePage::permission, false } },
        { "asked with no page", Asked(std::optional<WelcomePage>()), true,
            WelcomeAtLaunch { std::nullopt, false } },
        { "asked at first launch", Asked(WelcomePage::tryIt), false,
            WelcomeAtLaunch { WelcomePage::tryIt, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WelcomeAtLaunch::decide(c.asked, c.seen), c.expected);
    }
}

} // namespace
} // namespace Lumivane
