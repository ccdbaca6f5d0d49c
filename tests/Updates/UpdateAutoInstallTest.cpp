/*
 * Checks when a downloaded update may install itself without disturbing anyone. The first part
 * tests the pure decision, personIsUsingApp(), on a table of application states. The rest drives
 * an installer through Harness, which supplies those states, holds back delayed actions and
 * collects recorded events. An update handed over with installWhenIdle() installs at once or stays
 * pending until a later attempt finds the application neither in use nor busy.
 */
#include "Updates/UpdateAutoInstall.h"

#include "Printers.h"

#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using Facts = UpdateAutoInstall::Facts;
using WindowFacts = UpdateAutoInstall::WindowFacts;

struct UsingCase
{
    const char* name;
    Facts facts;
    // The trailing underscore is needed because using is a C++ keyword.
    bool using_;
};

class PersonIsUsingAppTest : public testing::TestWithParam<UsingCase>
{
};

TEST_P(PersonIsUsingAppTest, ByTrackingFocusAndWindows)
{
    EXPECT_EQ(UpdateAutoInstall::personIsUsingApp(GetParam().facts), GetParam().using_);
}

// The window that counts as use while the application is active. The hidden, minimized and
// unfocusable windows in the table each differ from it in a single field, so each row shows that
// one field is enough to rule a window out.
const WindowFacts usable { .visible = true, .canTakeFocus = true, .minimized = false };

// Tracking alone means in use, even when inactive and without windows. Otherwise the application
// must be active and have a usable window. The unnamed window values are in the order visible,
// canTakeFocus, minimized.
INSTANTIATE_TEST_SUITE_P(Cases, PersonIsUsingAppTest,
    testing::Values(
        UsingCase { "inactive", { .tracking = false, .active = false, .windows = { usable } }, false },
        UsingCase { "trackingWhileInactive", { .tracking = true, .active = false, .windows = {} }, true },
        UsingCase {
            "activeWithUsableWindow", { .tracking = false, .active = true, .windows = { usable } }, true },
        UsingCase { "activeNoWindows", { .tracking = false, .active = true, .windows = {} }, false },
        UsingCase { "activeOnlyMinimized",
            { .tracking = false, .active = true, .windows = { { true, true, true } } }, false },
        UsingCase { "activeOnlyHidden",
            { .tracking = false, .active = true, .windows = { { false, true, false } } }, false },
        UsingCase { "activeOnlyUnfocusable",
            { .tracking = false, .active = true, .windows = { { true, false, false } } }, false }),
    [](const testing::TestParamInfo<UsingCase>& info) { return info.param.name; });

// An installer over a fake application whose state the test sets, and whose delays the test runs.
struct Harness
{
    Facts facts;
    // Actions the installer asked to run later, kept in order until runScheduled().
    QList<std::function<void()>> scheduled;
    QStringList events;
    // Declared after the state its callbacks touch, so that state is built first and destroyed
    // last. The callbacks hold this, so a Harness must stay where it was built. The facts are read
    // afresh on each call, which lets a test change them between attempts.
    UpdateAutoInstall installer { UpdateAutoInstall::Services { .facts = [this] { return facts; },
        .later =
            [this](std::chrono::milliseconds delay, std::function<void()> action) {
                EXPECT_EQ(delay, UpdateAutoInstall::attemptDelay);
                scheduled.append(std::move(action));
            },
        .followApplication = false } };

    Harness()
    {
        // Only the version field is kept, so an event reads like "update-auto-installing 2.4".
        installer.setRecord([this](const QString& event, const QMap<QString, QString>& fields) {
            events.append(event + QLatin1Char(' ') + fields.value(QStringLiteral("version")));
        });
    }
    void runScheduled()
    {
        // The list is emptied before anything runs. An action that schedules another one then adds
        // to a fresh list, not to the one being walked, and the new action waits for the next
        // call.
        for (const auto& action : std::exchange(scheduled, {}))
            action();
    }
};

TEST(UpdateAutoInstall, InstallsAtOnceWhenTheApplicationIsInactive)
{
    Harness harness;
    int installs = 0;
    // The default facts count as not in use, so the action runs inside this call. The waiting
    // event is still recorded first.
    harness.installer.installWhenIdle(QStringLiteral("2.4"), [&] { ++installs; });
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(
        harness.events, QStringList({ "update-auto-install-waiting 2.4", "update-auto-installing 2.4" }));
    EXPECT_FALSE(harness.installer.watching());
    EXPECT_FALSE(harness.installer.hasPending());
}

TEST(UpdateAutoInstall, WaitsWhileInUseAndTriesAMomentAfterAWindowCloses)
{
    Harness harness;
    harness.facts = { .tracking = false, .active = true, .windows = { usable } };
    int installs = 0;
    harness.installer.installWhenIdle(QStringLiteral("2.4"), [&] { ++installs; });
    EXPECT_EQ(installs, 0);
    EXPECT_TRUE(harness.installer.watching());

    // The Settings window closes: nothing happens until the moment has passed.
    harness.facts.windows = {};
    // Active with no windows no longer counts as use, but attemptSoon() only hands an action to
    // the later service. The install follows when that action runs.
    harness.installer.attemptSoon();
    EXPECT_EQ(installs, 0);
    harness.runScheduled();
    EXPECT_EQ(installs, 1);
    EXPECT_FALSE(harness.installer.watching());
}

TEST(UpdateAutoInstall, ASecondHandOverReplacesTheFirstAndTellsItsOwner)
{
    Harness harness;
    harness.facts = { .tracking = true, .active = true, .windows = {} };
    QStringList ran;
    int superseded = 0;
    // Tracking keeps the first update pending, so the second finds something to replace. The first
    // action must never run; its owner hears of it through the third argument instead.
    harness.installer.installWhenIdle(
        QStringLiteral("2.4"), [&] { ran << "first"; }, [&] { ++superseded; });
    harness.installer.installWhenIdle(QStringLiteral("2.5"), [&] { ran << "second"; });
    EXPECT_EQ(superseded, 1);
    EXPECT_EQ(harness.installer.version(), QStringLiteral("2.5"));
    EXPECT_TRUE(harness.installer.watching());
    // The application stays active, but without windows that is not use, so ending the tracking is
    // enough.
    harness.facts.tracking = false;
    harness.installer.attempt();
    EXPECT_EQ(ran, QStringList({ "second" }));
}

// An unsent report or an open preset editor keep no draft on disk: the install waits for them.
TEST(UpdateAutoInstall, WaitsWhileBusyEvenWhenNobodyUsesTheApplication)
{
    // The default facts already allow an install, so the busy callback alone holds it back. It is
    // asked again at each attempt.
    Harness harness;
    bool busy = true;
    harness.installer.setIsBusy([&] { return busy; });
    int installs = 0;
    harness.installer.installWhenIdle(QStringLiteral("2.4"), [&] { ++installs; });
    EXPECT_EQ(installs, 0);
    EXPECT_TRUE(harness.installer.hasPending());
    harness.installer.attempt();
    EXPECT_EQ(installs, 0);
    busy = false;
    harness.installer.attempt();
    EXPECT_EQ(installs, 1);
}

TEST(UpdateAutoInstall, FinishWithNothingPendingRecordsNothing)
{
    Harness harness;
    harness.installer.finish();
    EXPECT_TRUE(harness.events.isEmpty());
    EXPECT_FALSE(harness.installer.hasPending());
    EXPECT_FALSE(harness.installer.watching());
}

} // namespace
} // namespace Lumivane
