/*
 * Checks the update controller against the engine, environment, preferences and clock that
 * UpdateRig puts in place. A test fills in the rig's script and environment, calls make() to build
 * the controller and usually start(), then acts on the controller and looks at its status and the
 * recorded events. Work begun by a check finishes in settle(), and delayed work waits in the rig's
 * list until runDelayed(). Calling make() a second time on the same rig plays the next launch,
 * which is how the tests see what a controller leaves behind for its successor.
 */
#include "LumivaneCore/UpdateAutomation.h"
#include "UpdateRig.h"

#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using Testing::UpdateRig;

// One environment and what start() should make of it. Started and canUpdate are separate results:
// a copy that is not served still starts its updater but may not update.
struct GateCase
{
    const char* name;
    // What matters is whether a value is present, not what it holds; nullopt is the unset state.
    std::optional<QString> testFeed;
    std::optional<QString> feedURL;
    const char* bundle;
    // False makes the rig provide no engine, and the controller then stays stopped without
    // recording anything.
    bool makesEngine;
    std::optional<int> startError;
    // The reason this copy may not update itself; nullopt when it may.
    std::optional<QString> whyNotServed;
    bool started;
    bool canUpdate;
    // The first event recorded; empty: none.
    QString event;
};

class UpdateControllerGateTest : public testing::TestWithParam<GateCase>
{
};

TEST_P(UpdateControllerGateTest, StartsOnlyWhereItMay)
{
    const GateCase& example = GetParam();
    UpdateRig rig;
    rig.environment.testFeed = example.testFeed;
    rig.environment.feedURL = example.feedURL;
    rig.environment.bundleIdentifier = QString::fromLatin1(example.bundle);
    rig.makesEngine = example.makesEngine;
    if (example.startError)
        rig.script.startError = UpdateRig::error(*example.startError);
    // Everything is set before make(), since the controller is built there from the rig.
    rig.script.whyNotServed = example.whyNotServed;
    rig.make();
    rig.controller->start();
    EXPECT_EQ(rig.controller->started(), example.started);
    EXPECT_EQ(rig.controller->status().canUpdate, example.canUpdate);
    // Keeps the first word of the first event and drops its fields, so the table names the event
    // alone. With no events value(0) gives an empty string, which matches the rows that expect
    // none.
    EXPECT_EQ(rig.events.value(0).section(QLatin1Char(' '), 0, 0), example.event);
    // A second start changes nothing.
    const QStringList before = rig.events;
    rig.controller->start();
    // Only a start that succeeded has to be silent the second time. One that failed may be tried
    // again, as a later test does through install().
    if (example.started) {
        EXPECT_EQ(rig.events, before);
    }
}

const QString feed = QStringLiteral("https://updates.example.org/feed.json");

// The pairs of rows show how much the test feed overrides. A bundle identifier ending in .dev does
// not start with the ordinary feed but does with a test feed, and a copy that is not served has
// canUpdate false until a test feed is set. A failed start is the one stopped case that records an
// event.
INSTANTIATE_TEST_SUITE_P(Cases, UpdateControllerGateTest,
    testing::Values(GateCase { "noFeed", std::nullopt, std::nullopt, "com.orrewick.lumivane", true,
                        std::nullopt, std::nullopt, false, false, "" },
        GateCase { "served", std::nullopt, feed, "com.orrewick.lumivane", true, std::nullopt, std::nullopt,
            true, true, "updater-started" },
        GateCase { "devBuild", std::nullopt, feed, "com.orrewick.lumivane.dev", true, std::nullopt,
            std::nullopt, false, false, "" },
        GateCase { "devBuildWithTestFeed", QString("http://127.0.0.1:1/feed"), feed,
            "com.orrewick.lumivane.dev", true, std::nullopt, std::nullopt, true, true, "updater-started" },
        GateCase { "emptyTestFeedCountsAsSet", QString(""), std::nullopt, "com.orrewick.lumivane", true,
            std::nullopt, std::nullopt, true, true, "updater-started" },
        GateCase { "notServed", std::nullopt, feed, "com.orrewick.lumivane", true, std::nullopt,
            QString("Installed by the system."), true, false, "updater-started" },
        GateCase { "testFeedIsServed", QString(""), feed, "com.orrewick.lumivane", true, std::nullopt,
            QString("Installed by the system."), true, true, "updater-started" },
        GateCase { "startFails", std::nullopt, feed, "com.orrewick.lumivane", true, 2006, std::nullopt, false,
            false, "update-check-failed" },
        GateCase { "noEngine", std::nullopt, feed, "com.orrewick.lumivane", false, std::nullopt, std::nullopt,
            false, false, "" }),
    [](const testing::TestParamInfo<GateCase>& info) { return info.param.name; });

TEST(UpdateController, WithoutAServedCopyQuietChecksDoNothingButInstallOpensTheCheck)
{
    UpdateRig rig;
    rig.script.whyNotServed = QStringLiteral("Installed by the system.");
    rig.make();
    rig.controller->start();
    EXPECT_EQ(rig.controller->whyNotServed(), QStringLiteral("Installed by the system."));
    // Neither quiet call may leave a trace here: no check under way and no delayed read in the
    // rig's list.
    rig.controller->checkQuietly();
    rig.controller->readFeedQuietlyAfterLaunch();
    EXPECT_FALSE(rig.controller->status().checking);
    EXPECT_TRUE(rig.delayed.isEmpty());
    // Install is the user's own request, so it still opens a session at the checking stage and
    // shows it, where the quiet calls did nothing.
    rig.controller->install();
    EXPECT_TRUE(rig.recorded(QStringLiteral("update-install-opened")));
    EXPECT_EQ(rig.session().stage(), UpdateSession::Stage::checking);
    EXPECT_EQ(rig.shows, 1);
}

TEST(UpdateController, AStartThatFailedIsTriedAgainByInstall)
{
    UpdateRig rig;
    rig.script.startError = UpdateRig::error(UpdateError::startFailed);
    rig.make();
    rig.controller->start();
    EXPECT_EQ(rig.events.value(0),
        QStringLiteral("update-check-failed errorCode=2006 reason=the updater did not start"));
    // With the error gone, install() has to start the updater itself, as the test does not call
    // start() again.
    rig.script.startError.reset();
    rig.controller->install();
    EXPECT_TRUE(rig.controller->started());
}

struct TestInstallCase
{
    const char* name;
    std::optional<QString> testFeed;
    bool variable;
    bool installs;
};

class UpdateControllerTestInstallTest : public testing::TestWithParam<TestInstallCase>
{
};

// testInstallsAtLaunch() is asked without start(), so the answer rests on the environment alone.
// It needs both the test feed and the variable.
TEST_P(UpdateControllerTestInstallTest, OnlyWithTheTestFeed)
{
    UpdateRig rig;
    rig.environment.testFeed = GetParam().testFeed;
    rig.environment.testInstallVariable = GetParam().variable;
    rig.make();
    EXPECT_EQ(rig.controller->testInstallsAtLaunch(), GetParam().installs);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateControllerTestInstallTest,
    testing::Values(TestInstallCase { "both", QString("feed"), true, true },
        TestInstallCase { "emptyFeed", QString(""), true, true },
        TestInstallCase { "noFeed", std::nullopt, true, false },
        TestInstallCase { "notOne", QString("feed"), false, false }),
    [](const testing::TestParamInfo<TestInstallCase>& info) { return info.param.name; });

// Works on the real process environment, so both variables are removed again before the test ends;
// left set, they would reach any later test that reads the environment.
TEST(UpdateController, EnvironmentReadsTheTestVariables)
{
    qputenv("LUMIVANE_UPDATE_TEST_FEED", "");
    qputenv("LUMIVANE_UPDATE_TEST_INSTALL", "yes");
    UpdateController::Environment environment = UpdateController::Environment::current();
    // Passes only if the optional holds a value, because nullopt never equals a string. A variable
    // that is set but empty is thus told apart from one that is not set, which the last check of
    // this test covers.
    EXPECT_EQ(environment.testFeed, QString());
    // The value yes does not switch it on; 1 does.
    EXPECT_FALSE(environment.testInstallVariable);
    qputenv("LUMIVANE_UPDATE_TEST_INSTALL", "1");
    EXPECT_TRUE(UpdateController::Environment::current().testInstallVariable);
    qunsetenv("LUMIVANE_UPDATE_TEST_FEED");
    qunsetenv("LUMIVANE_UPDATE_TEST_INSTALL");
    EXPECT_FALSE(UpdateController::Environment::current().testFeed.has_value());
}

// The versions are build numbers, compared with the installed build. The display version only
// identifies which item won.
struct BestCase
{
    const char* name;
    QList<UpdateItem> items;
    QString installed;
    // The display version offered; empty: none.
    QString offered;
};

// An item that is offered only within a range of system versions.
UpdateItem bounded(
    const QString& version, const QString& display, const QString& minimum, const QString& maximum)
{
    UpdateItem item = UpdateRig::item(version, display);
    item.minimumSystemVersion = minimum;
    item.maximumSystemVersion = maximum;
    return item;
}

class BestValidUpdateTest : public testing::TestWithParam<BestCase>
{
};

TEST_P(BestValidUpdateTest, NewestWithinBoundsFirstOfEquals)
{
    // The system version is fixed at 6.1 for the whole table, so the bounds in the rows are to be
    // read against it.
    const std::optional<UpdateItem> best
        = UpdateController::bestValidUpdate(GetParam().items, GetParam().installed, QStringLiteral("6.1"));
    EXPECT_EQ(best ? best->displayVersion : QString(), GetParam().offered);
}

// In outsideBounds one item needs at least 7.0 and the other allows at most 6.0, so 6.1 fits
// neither. In insideBounds both limits are 6.1 and the item is offered, so the limits are
// inclusive. Equal builds keep the feed's order, and a build equal to the installed one is not an
// update. Numbers go by value: 1.10 beats 1.9.
INSTANTIATE_TEST_SUITE_P(Cases, BestValidUpdateTest,
    testing::Values(
        BestCase { "newest",
            { UpdateRig::item("101", "1.1"), UpdateRig::item("103", "1.3"), UpdateRig::item("102", "1.2") },
            "100", "1.3" },
        BestCase { "firstOfEquals", { UpdateRig::item("103", "first"), UpdateRig::item("103", "second") },
            "100", "first" },
        BestCase {
            "allOlderOrEqual", { UpdateRig::item("99", "0.9"), UpdateRig::item("100", "1.0") }, "100", "" },
        BestCase { "outsideBounds", { bounded("105", "1.5", "7.0", ""), bounded("104", "1.4", "", "6.0") },
            "100", "" },
        BestCase { "insideBounds", { bounded("105", "1.5", "6.1", "6.1") }, "100", "1.5" },
        BestCase { "noInstalledBuild", { UpdateRig::item("1", "0.1") }, "0", "0.1" },
        BestCase { "numbersByValue", { UpdateRig::item("1.10", "ten"), UpdateRig::item("1.9", "nine") },
            "1.2", "ten" },
        BestCase { "missingVersion", { UpdateRig::item("", "none") }, "0", "" },
        BestCase { "empty", {}, "100", "" }),
    [](const testing::TestParamInfo<BestCase>& info) { return info.param.name; });

TEST(UpdateController, QuietCheckFindsAnUpdateAndASecondCheckWaits)
{
    UpdateRig rig;
    rig.script.items = { UpdateRig::item("200", "2.0") };
    rig.make();
    rig.controller->start();
    QList<UpdateStatus> seen;
    // Set after start(), so changes made by starting are not among those counted below.
    rig.controller->setOnChange([&](const UpdateStatus& status) { seen.append(status); });
    rig.controller->checkQuietly();
    EXPECT_TRUE(rig.controller->status().checking);
    const qsizetype events = rig.events.size();
    // The first check is still running, so this call must neither start another nor record an
    // event.
    rig.controller->checkQuietly();
    EXPECT_EQ(rig.events.size(), events);
    rig.settle();
    const UpdateStatus& status = rig.controller->status();
    EXPECT_FALSE(status.checking);
    EXPECT_EQ(status.availability, UpdateAvailability::available(QStringLiteral("2.0")));
    EXPECT_EQ(status.lastChecked, rig.now);
    EXPECT_TRUE(rig.recorded(QStringLiteral("update-available offeredVersion=2.0")));
    // Each field that changed came as its own change; none came twice.
    for (qsizetype i = 1; i < seen.size(); ++i)
        EXPECT_NE(seen[i], seen[i - 1]);
    // Checking turns on and off again, and availability and lastChecked change once each, which
    // makes four.
    EXPECT_EQ(seen.size(), 4);
}

// The automatic checks switch is read when the launch read is asked for: the first call schedules
// nothing, and the second, after the switch is turned on, schedules one read. The rig stores the
// delay beside the action, so the test compares the delay without waiting for it.
TEST(UpdateController, LaunchReadWaitsThreeSecondsOnlyWithAutomaticChecks)
{
    UpdateRig rig;
    rig.script.automaticChecks = false;
    rig.make();
    rig.controller->start();
    rig.controller->readFeedQuietlyAfterLaunch();
    EXPECT_TRUE(rig.delayed.isEmpty());
    rig.engine->setAutomaticChecks(true);
    rig.controller->readFeedQuietlyAfterLaunch();
    ASSERT_EQ(rig.delayed.size(), 1);
    EXPECT_EQ(rig.delayed[0].first, UpdateController::launchReadDelay);
    rig.runDelayed();
    EXPECT_TRUE(rig.controller->status().checking);
}

// How a finished check cycle should leave the status, by its error code; no code means it ended
// without an error.
struct EndCase
{
    const char* name;
    std::optional<int> code;
    bool failed;
    UpdateAvailability::Kind availability;
    QString event;
};

class UpdateControllerCycleEndTest : public testing::TestWithParam<EndCase>
{
};

TEST_P(UpdateControllerCycleEndTest, ByErrorCode)
{
    UpdateRig rig;
    rig.script.items = { UpdateRig::item("200", "2.0") };
    rig.make();
    rig.controller->start();
    // A real check first makes 2.0 available. Without it, a cycle end that wrongly cleared the
    // availability would look the same as one that left it alone.
    rig.controller->checkQuietly();
    rig.settle();
    // Drops the events of that first check, so the comparison below sees only what the cycle end
    // records.
    rig.events.clear();
    std::optional<UpdateError> error;
    if (GetParam().code)
        error = UpdateRig::error(*GetParam().code);
    // Called directly, in place of the engine, to end a cycle with a chosen error.
    rig.controller->didFinishCycle(UpdateEngineDelegate::CheckKind::probe, error);
    rig.settle();
    EXPECT_FALSE(rig.controller->status().checking);
    EXPECT_EQ(rig.controller->status().failed, GetParam().failed);
    EXPECT_EQ(rig.controller->status().availability.kind, GetParam().availability);
    // The events are joined and compared whole, so an extra one fails the test too.
    EXPECT_EQ(rig.events.join(QLatin1Char('|')), GetParam().event);
}

// Codes 1000 and 1002 mark the check as failed and forget the available update. The others keep
// 2.0 on offer: 1001 passes in silence, and 2003 is recorded without counting as a failure.
INSTANTIATE_TEST_SUITE_P(Codes, UpdateControllerCycleEndTest,
    testing::Values(EndCase { "none", std::nullopt, false, UpdateAvailability::Kind::available, "" },
        EndCase { "feedUnreadable", 1000, true, UpdateAvailability::Kind::unknown,
            "update-check-failed errorCode=1000" },
        EndCase { "noUpdate", 1001, false, UpdateAvailability::Kind::available, "" },
        EndCase { "feedMalformed", 1002, true, UpdateAvailability::Kind::unknown,
            "update-check-failed errorCode=1002" },
        EndCase {
            "other", 2003, false, UpdateAvailability::Kind::available, "update-cycle-ended errorCode=2003" }),
    [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

TEST(UpdateController, InstallOnQuitNeedsAutomaticChecksAndDownloads)
{
    UpdateRig rig;
    rig.script.automaticDownloads = false;
    rig.make();
    rig.controller->start();
    // Only downloads are switched off here. False means the controller did not take the install
    // over, so it must not hold it either.
    EXPECT_FALSE(rig.controller->installOnQuit(UpdateRig::item("200", "2.0"), [] {}));
    EXPECT_FALSE(rig.controller->hasHeldInstall());
}

TEST(UpdateController, InstallRunsAPendingIdleInstallBeforeAHeldOne)
{
    UpdateRig rig;
    // Tracking counts as use, so the idle install below stays pending instead of running when it
    // is handed over.
    rig.facts = { .tracking = true, .active = true, .windows = {} };
    rig.make();
    rig.controller->start();
    QStringList ran;
    // Held at quit with the install switch off.
    EXPECT_TRUE(rig.controller->installOnQuit(UpdateRig::item("200", "2.0"), [&] { ran << "held"; }));
    EXPECT_TRUE(rig.recorded(QStringLiteral("update-held version=2.0")));
    // And an idle install from elsewhere.
    rig.controller->autoInstall().installWhenIdle(QStringLiteral("2.0"), [&] { ran << "idle"; });
    // Each press runs one waiting install. The idle one goes first, and the held one stays for the
    // next press.
    rig.controller->install();
    EXPECT_EQ(ran, QStringList({ "idle" }));
    EXPECT_TRUE(rig.recorded(QStringLiteral("update-auto-install-pressed version=2.0")));
    rig.controller->install();
    EXPECT_EQ(ran, QStringList({ "idle", "held" }));
    EXPECT_TRUE(rig.recorded(QStringLiteral("update-install-held")));
}

TEST(UpdateController, AnInstallHeldAtQuitIsOfferedAgainAtTheNextLaunch)
{
    UpdateRig rig;
    rig.script.items = { UpdateRig::item("200", "2.0") };
    rig.script.downloaded = true;
    rig.script.automaticChecks = true;
    rig.make();
    rig.controller->start();
    // Quitting with a downloaded update holds it and does not install it.
    rig.controller->applicationWillQuit();
    EXPECT_TRUE(rig.controller->hasHeldInstall());
    EXPECT_EQ(rig.engine->installs(), 0);

    // The next launch, with automatic checks since turned off.
    rig.script.automaticChecks = false;
    rig.make();
    rig.controller->start();
    // The new controller offers 2.0 right after start(), before any check has run, so the held
    // version must have outlived the first controller.
    EXPECT_EQ(rig.controller->status().availability, UpdateAvailability::available(QStringLiteral("2.0")));
    rig.delayed.clear();
    // Automatic checks are off, which would normally schedule nothing. The held update is the
    // reason the feed is read all the same.
    rig.controller->readFeedQuietlyAfterLaunch();
    EXPECT_EQ(rig.delayed.size(), 1);

    // Once installed it is no longer held.
    rig.controller->willInstallUpdate(UpdateRig::item("200", "2.0"));
    rig.make();
    rig.controller->start();
    EXPECT_EQ(rig.controller->status().availability.kind, UpdateAvailability::Kind::unknown);
}

TEST(UpdateController, AnInstallHeldAtQuitIsNotOfferedByACopyThatMayNotUpdateItself)
{
    UpdateRig rig;
    rig.script.items = { UpdateRig::item("200", "2.0") };
    rig.script.downloaded = true;
    rig.script.automaticChecks = true;
    rig.make();
    rig.controller->start();
    rig.controller->applicationWillQuit();
    ASSERT_TRUE(rig.controller->hasHeldInstall());

    // The next launch finds the copy installed by the system.
    rig.script.whyNotServed = QStringLiteral("Installed by the system.");
    rig.make();
    rig.controller->start();
    EXPECT_FALSE(rig.controller->status().canUpdate);
    EXPECT_EQ(rig.controller->status().availability.kind, UpdateAvailability::Kind::unknown);
}

TEST(UpdateController, InstallOnQuitAndABackgroundFindOfTheSameUpdateLeaveOneInstall)
{
    UpdateRig rig;
    rig.facts = { .tracking = true, .active = true, .windows = {} };
    rig.script.items = { UpdateRig::item("200", "2.0") };
    rig.script.downloaded = true;
    // Turns the install switch on before the controller is made. Tracking, set above, makes the
    // install wait, so both ways of keeping an update can meet.
    UpdateAutomation::storeInstall(true, rig.preferences);
    rig.make();
    rig.controller->start();
    rig.controller->applicationWillQuit();
    EXPECT_TRUE(rig.controller->hasHeldInstall());
    // The background check finds the same update that is already held. The held install has to
    // give way to the pending idle one, or Install would run the same update twice.
    rig.engine->scheduledCheck();
    rig.settle();
    EXPECT_FALSE(rig.controller->hasHeldInstall());
    EXPECT_TRUE(rig.controller->autoInstall().hasPending());

    rig.controller->install();
    rig.settle();
    EXPECT_EQ(rig.engine->installs(), 1);
    // Nothing else waits: a second Install opens a check instead of installing again.
    rig.controller->install();
    rig.settle();
    EXPECT_EQ(rig.engine->installs(), 1);
    EXPECT_TRUE(rig.recorded(QStringLiteral("update-install-opened")));
}

TEST(UpdateController, WillRelaunchRemembersSettings)
{
    UpdateRig rig;
    rig.make();
    // The controller was never started; settings must be remembered before a relaunch all the
    // same.
    rig.controller->willRelaunch();
    EXPECT_EQ(rig.remembered, 1);
}

TEST(UpdateController, HooksReadAndSetTheSwitches)
{
    UpdateRig rig;
    rig.make();
    // Taken before start() and used through the controller's whole life and beyond, so the hooks
    // must look at its current state on each call.
    UpdateHooks hooks = rig.controller->hooks();
    // Nothing while the updater has not started.
    EXPECT_FALSE(hooks.automaticChecks());
    // The install switch lives in the preferences, so it can be set and read before the updater
    // starts. The download switch below is set after start() and reaches the engine.
    hooks.setAutomaticInstalls(true);
    EXPECT_TRUE(UpdateAutomation::storedInstall(rig.preferences));
    EXPECT_TRUE(hooks.automaticInstalls());
    rig.controller->start();
    hooks.setAutomaticDownloads(false);
    EXPECT_FALSE(rig.engine->automaticDownloads());
    EXPECT_TRUE(hooks.automaticChecks());
    // The hooks may outlive the controller. The stored switch is still on, so the false below
    // comes from the controller being gone.
    rig.controller.reset();
    EXPECT_FALSE(hooks.automaticInstalls());
}

} // namespace
} // namespace Lumivane
