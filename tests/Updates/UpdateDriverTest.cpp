/*
 * Drives the update controller and its driver through UpdateRig and checks what the person sees,
 * what the engine is told and what gets recorded. Tests of a whole cycle fill the rig's script
 * first, then call make(), start(), and install() or the engine's scheduledCheck(), and settle()
 * so that queued work has run before the results are read. Others leave start() out and call the
 * driver directly, as an engine would. Button presses go through the session, whose stage shows
 * how far the cycle has come.
 */
#include "LumivaneCore/UpdateAutomation.h"
#include "UpdateRig.h"

#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using Testing::UpdateRig;
using Stage = UpdateSession::Stage;

// Follows the session's stages as they change.
struct StageLog
{
    explicit StageLog(UpdateSession& session)
    {
        // A change that leaves the stage as it was adds nothing, so the list shows moves between
        // stages and not how often the signal fired. The connection hangs on context, which drops
        // it when the log is destroyed, so the captured this is not used after that.
        QObject::connect(&session, &UpdateSession::changed, &context, [this, &session] {
            if (stages.isEmpty() || stages.last() != session.stage())
                stages.append(session.stage());
        });
    }
    QObject context;
    QList<Stage> stages;
};

TEST(UpdateDriver, APersonsCycleRunsFromCheckToInstall)
{
    UpdateRig rig;
    UpdateItem item = UpdateRig::item("200", "2.0");
    // One heading with one list item under it makes a single section, hence the size of 1 expected
    // below.
    item.description = QStringLiteral("<body><h2>New</h2><li>Faster</li>");
    item.releaseNotesURL = QUrl(QStringLiteral("https://example.org/notes/2.0.html"));
    rig.script.items = { item };
    rig.make();
    rig.controller->start();
    // Connected before install(), so the first stage logged is checking.
    StageLog log(rig.session());
    rig.controller->install();
    rig.settle();
    EXPECT_EQ(rig.session().stage(), Stage::found);
    EXPECT_EQ(rig.session().version(), QStringLiteral("2.0"));
    EXPECT_EQ(rig.session().notes().size(), 1);
    EXPECT_EQ(rig.session().notesURL(), item.releaseNotesURL);
    EXPECT_TRUE(rig.windowVisible);

    rig.session().press(QStringLiteral("install"));
    rig.settle();
    // The whole list is compared, so a skipped, repeated or misplaced stage fails here.
    EXPECT_EQ(log.stages,
        QList<Stage>(
            { Stage::checking, Stage::found, Stage::downloading, Stage::extracting, Stage::installing }));
    EXPECT_EQ(rig.session().received(), quint64(rig.script.archiveBytes));
    EXPECT_EQ(rig.engine->installs(), 1);
    EXPECT_EQ(rig.remembered, 1);
    EXPECT_TRUE(rig.recorded(QStringLiteral("update-installed relaunched=false")));
    EXPECT_FALSE(rig.windowVisible);
    EXPECT_FALSE(rig.controller->driver().personAsked());
    EXPECT_EQ(rig.engine->endedCycles(), QList<int>({ 0 }));
}

// No button is pressed here: an update that is already downloaded installs without asking. The log
// is needed because the final stage alone would not show that found had appeared in passing.
TEST(UpdateDriver, AnAlreadyDownloadedUpdateSkipsTheOffer)
{
    UpdateRig rig;
    rig.script.items = { UpdateRig::item("200", "2.0") };
    rig.script.downloaded = true;
    rig.make();
    rig.controller->start();
    StageLog log(rig.session());
    rig.controller->install();
    rig.settle();
    EXPECT_FALSE(log.stages.contains(Stage::found));
    EXPECT_EQ(rig.engine->installs(), 1);
}

TEST(UpdateDriver, NotesThatLoadOrFail)
{
    UpdateRig rig;
    rig.script.items = { UpdateRig::item("200", "2.0") };
    // A page that arrives but holds no list item counts as failed notes, just as a failed load
    // does.
    rig.script.notes = "<body><p>No list here</p>";
    rig.make();
    rig.controller->start();
    rig.controller->install();
    rig.settle();
    EXPECT_TRUE(rig.session().notesFailed());
    // A good page clears the failure, so the next check can show that bad bytes set it again. The
    // bytes ff fe are not valid UTF-8, and the list item after them does not save the page.
    rig.controller->driver().releaseNotesDownloaded("<body><li>One</li>");
    EXPECT_FALSE(rig.session().notesFailed());
    rig.controller->driver().releaseNotesDownloaded("\xff\xfe<li>bad</li>");
    EXPECT_TRUE(rig.session().notesFailed());
    rig.controller->driver().releaseNotesFailed(UpdateRig::error(2002));
    EXPECT_TRUE(rig.recorded(QStringLiteral("update-notes-failed errorCode=2002")));
}

TEST(UpdateDriver, NothingNewerShowsUpToDateAndOkAcknowledges)
{
    UpdateRig rig;
    rig.make();
    rig.controller->start();
    rig.controller->install();
    rig.settle();
    EXPECT_EQ(rig.session().stage(), Stage::upToDate);
    // The engine's cycle stays open while the message is on show; pressing close acknowledges it
    // and lets the cycle end.
    EXPECT_TRUE(rig.engine->endedCycles().isEmpty());
    rig.session().press(QStringLiteral("close"));
    EXPECT_EQ(rig.engine->endedCycles(), QList<int>({ 1001 }));
    EXPECT_FALSE(rig.windowVisible);
}

TEST(UpdateDriver, AnErrorThePersonAskedForShowsAndTryAgainChecksAnew)
{
    UpdateRig rig;
    rig.script.feedError = UpdateRig::error(1000, QStringLiteral("The feed could not be read."));
    rig.make();
    rig.controller->start();
    rig.controller->install();
    rig.settle();
    EXPECT_EQ(rig.session().stage(), Stage::failed);
    EXPECT_EQ(rig.session().message(), QStringLiteral("The feed could not be read."));
    EXPECT_TRUE(rig.recorded(QStringLiteral("update-error domain=lumivane.update errorCode=1000")));
    rig.script.feedError.reset();
    // make() has already handed the script over, so the error is cleared in the engine's own
    // script() as well as in the rig's.
    rig.engine->script().feedError.reset();
    rig.session().press(QStringLiteral("retry"));
    // Trying again first ends the failed cycle with its error code and then starts a new check.
    // There is no settle() after the press, so the session is still seen at checking. value(0)
    // gives 0 on an empty list, so a cycle that did not end fails the check instead of stopping
    // the run.
    EXPECT_EQ(rig.engine->endedCycles().value(0), 1000);
    EXPECT_EQ(rig.session().stage(), Stage::checking);
    EXPECT_TRUE(rig.windowVisible);
}

TEST(UpdateDriver, AnErrorNobodyAskedForIsAcknowledgedAndShowsNothing)
{
    UpdateRig rig;
    rig.make();
    int acknowledged = 0;
    // Nobody has asked for a check, so the driver must call the acknowledgement itself, once and
    // before updaterError() returns; with no window there is no button that could do it.
    rig.controller->driver().updaterError(UpdateRig::error(2003), [&] { ++acknowledged; });
    EXPECT_EQ(acknowledged, 1);
    EXPECT_EQ(rig.shows, 0);
}

// The idle installer gets the update only when it is downloaded and the switch is on; either one
// missing means it is declined.
struct BackgroundCase
{
    const char* name;
    bool downloaded;
    bool installSwitch;
    bool toIdleInstaller;
};

class UpdateDriverBackgroundTest : public testing::TestWithParam<BackgroundCase>
{
};

TEST_P(UpdateDriverBackgroundTest, ADownloadedUpdateGoesToTheIdleInstallerElseIsDeclined)
{
    UpdateRig rig;
    // These facts hold the idle installer back, so the update is still pending when it is checked.
    rig.facts = { .tracking = true, .active = true, .windows = {} };
    rig.script.items = { UpdateRig::item("200", "2.0") };
    rig.script.automaticDownloads = GetParam().downloaded;
    UpdateAutomation::storeInstall(GetParam().installSwitch, rig.preferences);
    rig.make();
    rig.controller->start();
    rig.engine->scheduledCheck();
    rig.settle();
    EXPECT_EQ(rig.shows, 0);
    EXPECT_EQ(rig.controller->autoInstall().hasPending(), GetParam().toIdleInstaller);
    EXPECT_EQ(
        rig.recorded(QStringLiteral("update-found-quietly offeredVersion=2.0")), !GetParam().toIdleInstaller);
    // A pending update keeps its cycle open, so no end is seen yet, while a declined one has
    // already ended its cycle.
    EXPECT_EQ(rig.engine->endedCycles().size(), GetParam().toIdleInstaller ? 0 : 1);
    if (GetParam().toIdleInstaller) {
        // The controller asks for the facts through a callback, so changing them after make()
        // takes effect. attempt() is called by hand because settle() does not run the rig's
        // delayed actions.
        rig.facts.tracking = false;
        rig.facts.active = false;
        rig.controller->autoInstall().attempt();
        rig.settle();
        EXPECT_EQ(rig.engine->installs(), 1);
        EXPECT_TRUE(rig.recorded(QStringLiteral("update-auto-installing version=2.0")));
    }
}

// GoogleTest puts the name into the test's own name, so it must be unique in the table and made of
// letters and digits, without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, UpdateDriverBackgroundTest,
    testing::Values(BackgroundCase { "downloadedWithSwitch", true, true, true },
        BackgroundCase { "downloadedWithoutSwitch", true, false, false },
        BackgroundCase { "notDownloaded", false, true, false }),
    [](const testing::TestParamInfo<BackgroundCase>& info) { return info.param.name; });

TEST(UpdateDriver, ASecondOfferDropsTheOlderReplyUnanswered)
{
    UpdateRig rig;
    rig.make();
    UpdateDriver& driver = rig.controller->driver();
    QStringList answers;
    const UpdateUserDriver::State asked { .userInitiated = true };
    driver.updateFound(
        UpdateRig::item("200", "2.0"), asked, [&](UpdateUserDriver::Choice) { answers << "first"; });
    driver.updateFound(UpdateRig::item("201", "2.1"), asked, [&](UpdateUserDriver::Choice choice) {
        answers << (choice == UpdateUserDriver::Choice::dismiss ? "second dismissed" : "second installed");
    });
    // The first press answers the second offer and uses up its reply, so the second press finds
    // nothing to call. The first offer's reply must not run at all.
    rig.session().press(QStringLiteral("later"));
    rig.session().press(QStringLiteral("later"));
    EXPECT_EQ(answers, QStringList({ "second dismissed" }));
}

TEST(UpdateDriver, ACheckWhileOpenResetsTheSessionButKeepsTheVersion)
{
    UpdateRig rig;
    rig.make();
    UpdateDriver& driver = rig.controller->driver();
    driver.updateFound(
        UpdateRig::item("200", "2.0"), { .userInitiated = true }, [](UpdateUserDriver::Choice) {});
    driver.downloadStarted([] {});
    driver.expectedContentLength(100);
    driver.dataReceived(30);
    // Each call adds to the count: 30 and 20 make the 50 expected below.
    driver.dataReceived(20);
    EXPECT_EQ(rig.session().received(), 50u);
    driver.userInitiatedCheck([] {});
    EXPECT_EQ(rig.session().stage(), Stage::checking);
    EXPECT_EQ(rig.session().received(), 0u);
    EXPECT_EQ(rig.session().expected(), 0u);
    EXPECT_EQ(rig.session().version(), QStringLiteral("2.0"));
    // The rig counts every request to show the window, even when it is visible: one for the offer
    // and one for the new check.
    EXPECT_EQ(rig.shows, 2);
}

TEST(UpdateDriver, TheTestFeedPressesInstallByItself)
{
    UpdateRig rig;
    // An engaged optional, unlike the nullopt that served() gives, turns the test feed on.
    rig.environment.testFeed = QString();
    rig.environment.testInstallVariable = true;
    rig.make();
    UpdateDriver& driver = rig.controller->driver();
    // Starts as the opposite of what is expected, so install can only have come from the reply.
    UpdateUserDriver::Choice answer = UpdateUserDriver::Choice::dismiss;
    driver.updateFound(UpdateRig::item("200", "2.0"), { .userInitiated = true },
        [&](UpdateUserDriver::Choice choice) { answer = choice; });
    EXPECT_TRUE(rig.recorded(QStringLiteral("update-test")));
    // An ASSERT, because the next line reads the first element. The two seconds are only recorded;
    // runDelayed() runs the press at once.
    ASSERT_EQ(rig.delayed.size(), 1);
    EXPECT_EQ(rig.delayed[0].first, std::chrono::milliseconds(2000));
    rig.runDelayed();
    EXPECT_EQ(answer, UpdateUserDriver::Choice::install);
    EXPECT_EQ(rig.session().stage(), Stage::downloading);
}

struct CloseCase
{
    const char* name;
    Stage stage;
    // The session callback the close box runs; empty: none.
    QString runs;
};

class UpdateDriverCloseTest : public testing::TestWithParam<CloseCase>
{
};

TEST_P(UpdateDriverCloseTest, TheCloseBoxActsByStageAndNeverCloses)
{
    UpdateRig rig;
    rig.make();
    UpdateSession& session = rig.session();
    // The failed stage is entered through fail(), which also takes a message, and the others
    // through setStage().
    if (GetParam().stage == Stage::failed)
        session.fail(QString());
    else
        session.setStage(GetParam().stage);
    // Each callback writes its own name, so ran tells which one the close box reached. It stays
    // null when none is called, and Qt treats a null string as equal to the empty one in the
    // table.
    QString ran;
    session.onCancel = [&] { ran = "cancel"; };
    session.onLater = [&] { ran = "later"; };
    session.onClose = [&] { ran = "close"; };
    session.onInstall = [&] { ran = "install"; };
    session.onRetry = [&] { ran = "retry"; };
    EXPECT_FALSE(rig.controller->driver().windowShouldClose());
    EXPECT_EQ(ran, GetParam().runs);
}

// The three working stages cancel, an offer is put off, and the two end stages acknowledge.
// Installing runs nothing, as it can no longer be stopped from the window.
INSTANTIATE_TEST_SUITE_P(Stages, UpdateDriverCloseTest,
    testing::Values(CloseCase { "checking", Stage::checking, "cancel" },
        CloseCase { "downloading", Stage::downloading, "cancel" },
        CloseCase { "extracting", Stage::extracting, "cancel" }, CloseCase { "found", Stage::found, "later" },
        CloseCase { "installing", Stage::installing, "" }, CloseCase { "upToDate", Stage::upToDate, "close" },
        CloseCase { "failed", Stage::failed, "close" }),
    [](const testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

TEST(UpdateDriver, CancelCancelsTheDownloadAndHides)
{
    UpdateRig rig;
    rig.script.items = { UpdateRig::item("200", "2.0") };
    rig.script.chunks = 50;
    rig.make();
    rig.controller->start();
    rig.controller->install();
    rig.settle();
    rig.session().press(QStringLiteral("install"));
    EXPECT_EQ(rig.session().stage(), Stage::downloading);
    // There is no settle() between the two presses, so cancel lands while the stage is still
    // downloading. The one after it lets leftover work run, and a late install would then be
    // counted.
    rig.session().press(QStringLiteral("cancel"));
    rig.settle();
    EXPECT_EQ(rig.engine->installs(), 0);
    EXPECT_EQ(rig.engine->endedCycles(), QList<int>({ 0 }));
    EXPECT_FALSE(rig.windowVisible);
}

struct FitCase
{
    const char* name;
    QRect frame;
    QRect fitted;
};

class FitOnScreenTest : public testing::TestWithParam<FitCase>
{
};

TEST_P(FitOnScreenTest, KeepsTheWindowOnTheAvailableArea)
{
    // The area starts at y 30 and ends at 30 + 1050 = 1080, and spans x from 0 to 1920.
    const QRect available(0, 30, 1920, 1050);
    EXPECT_EQ(UpdateDriver::fitOnScreen(GetParam().frame, available), GetParam().fitted);
}

// A window too low moves up to 1080 - 400 = 680, and one too far right moves to 1920 - 600 = 1320.
// Height is cut to fit but width is not: a 2000 wide window goes to 1920 - 2000 = -80, so its left
// part is off the screen and its right edge stays on it.
INSTANTIATE_TEST_SUITE_P(Cases, FitOnScreenTest,
    testing::Values(FitCase { "inside", QRect(100, 100, 600, 400), QRect(100, 100, 600, 400) },
        FitCase { "aboveTop", QRect(100, 0, 600, 400), QRect(100, 30, 600, 400) },
        FitCase { "belowBottom", QRect(100, 900, 600, 400), QRect(100, 680, 600, 400) },
        FitCase { "tallerIsCut", QRect(100, 100, 600, 1200), QRect(100, 30, 600, 1050) },
        FitCase { "leftOfScreen", QRect(-50, 100, 600, 400), QRect(0, 100, 600, 400) },
        FitCase { "rightOfScreen", QRect(1500, 100, 600, 400), QRect(1320, 100, 600, 400) },
        FitCase { "widerKeepsRightEdge", QRect(10, 100, 2000, 400), QRect(-80, 100, 2000, 400) }),
    [](const testing::TestParamInfo<FitCase>& info) { return info.param.name; });

struct PreviewCase
{
    const char* name;
    const char* word;
    Stage stage;
};

class UpdateDriverPreviewTest : public testing::TestWithParam<PreviewCase>
{
};

// A preview needs neither start() nor an offer from the engine. In the found stage its install
// button still works and moves the session on to downloading.
TEST_P(UpdateDriverPreviewTest, StageWords)
{
    UpdateRig rig;
    rig.make();
    rig.controller->driver().preview(QString::fromLatin1(GetParam().word), std::nullopt);
    EXPECT_EQ(rig.session().stage(), GetParam().stage);
    EXPECT_EQ(rig.shows, 1);
    EXPECT_TRUE(rig.session().notesURL()->toString().endsWith(QStringLiteral(".html")));
    if (GetParam().stage == Stage::found) {
        rig.session().press(QStringLiteral("install"));
        EXPECT_EQ(rig.session().stage(), Stage::downloading);
    }
}

// The words are lower case, so up to date is written uptodate, and a word that is not known falls
// back to the found stage.
INSTANTIATE_TEST_SUITE_P(Words, UpdateDriverPreviewTest,
    testing::Values(PreviewCase { "checking", "checking", Stage::checking },
        PreviewCase { "downloading", "downloading", Stage::downloading },
        PreviewCase { "installing", "installing", Stage::installing },
        PreviewCase { "upToDate", "uptodate", Stage::upToDate },
        PreviewCase { "failed", "failed", Stage::failed },
        PreviewCase { "unknown", "whatever", Stage::found }),
    [](const testing::TestParamInfo<PreviewCase>& info) { return info.param.name; });

} // namespace
} // namespace Lumivane
