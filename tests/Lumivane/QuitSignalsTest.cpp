/*
 * Checks that SIGTERM and SIGINT raised in the process arrive as quit requests once the event loop
 * runs, that a second watcher stays idle beside the first, and that SIGINT has its default
 * handling again afterwards.
 */
#include "Lumivane/QuitSignals.h"

#include "common/RunUntil.h"

#include <csignal>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

TEST(QuitSignalsTest, TermAndIntBecomeQuitRequestsOnTheEventLoop)
{
    QList<int> requested;
    {
        QuitSignals watcher;
        // The default action of both signals ends the process, so nothing is raised without a
        // working watcher.
        ASSERT_TRUE(watcher.isWatching());
        QuitSignals second;
        EXPECT_FALSE(second.isWatching()) << "one per process";
        QObject::connect(
            &watcher, &QuitSignals::quitRequested, [&](int number) { requested.append(number); });
        ASSERT_EQ(std::raise(SIGTERM), 0);
        ASSERT_EQ(std::raise(SIGINT), 0);
        EXPECT_TRUE(Testing::runUntil([&] { return requested.size() == 2; }));
    }
    EXPECT_EQ(requested, (QList<int> { SIGTERM, SIGINT }));
    // The previous handler is back.
    struct sigaction current
    {
    };
    ::sigaction(SIGINT, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

} // namespace
} // namespace Lumivane
