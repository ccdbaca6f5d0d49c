/*
 * Drives WelcomeView against the simulated platform, with no window, and checks what it reports
 * and what it asks of the outside. The usual path is to set up the platform, build the view, call
 * appear(), act, then drain events or move the virtual clock before looking at the result. Outside
 * effects are read from the fixture's lists: said for the hooks, runs for the helper, and events()
 * for the recorded diagnostics. State set on the platform or the fixture has to be in place before
 * the step that reads it, and tests that loop over cases drop the view between them.
 */
#include "AppModel/AppModel.h"
#include "LumivaneCore/AccessibilityGrant.h"
#include "LumivaneCore/Notifications.h"
#include "LumivaneCore/PresetLevel.h"
#include "Welcome/WelcomeFixture.h"
#include "common/RunUntil.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using namespace std::chrono_literals;

// Adds nothing to the fixture; it gives these tests their own suite name.
class WelcomeViewTest : public Testing::WelcomeFixture
{
};

// Runs the four combinations of access at opening and access afterwards. Only false to true counts
// as an arrival: access lost, or there from the start, is neither posted nor recorded.
TEST_F(WelcomeViewTest, OnlyAGrantThatArrivesIsRecordedAndAnnounced)
{
    const struct
    {
        bool atStart;
        bool later;
        int announced;
    } cases[] = {
        { false, true, 1 },
        { true, false, 0 },
        { false, false, 0 },
        { true, true, 0 },
    };
    for (const auto& c : cases) {
        // Set before the view is built, so that it is a starting state and not a change the view
        // could take for a grant.
        platform.simulatedInputAccess().setGranted(c.atStart);
        makeView(WelcomePage::permission);
        // The spy is attached before appear(), so anything posted on appearing would be counted
        // too.
        QSignalSpy posted(&notifications, &Notifications::posted);
        view->appear();
        // The re-check runs only while access is missing, so it is idle from the start when access
        // was already there.
        EXPECT_EQ(view->recheck().isPolling(), !c.atStart);
        platform.simulatedInputAccess().setGranted(c.later);
        // The re-check notices within its interval; later checks change nothing more.
        platform.virtualClock().advance(1s);
        // A direct check on top of the timed ones. In the false to true case several checks can
        // see the same grant, and the count must still be 1.
        view->refreshGrant();
        platform.virtualClock().advance(3s);
        EXPECT_EQ(view->granted(), c.later);
        EXPECT_EQ(view->recheck().isPolling(), !c.later);
        Testing::drainEvents();
        int changed = 0;
        // The first argument of the signal is the notification's name; posts under other names are
        // not counted.
        for (const QList<QVariant>& signal : posted)
            changed += signal.at(0).toString() == Notifications::accessibilityChanged ? 1 : 0;
        EXPECT_EQ(changed, c.announced) << c.atStart << " -> " << c.later;
        EXPECT_EQ(events().count(QStringLiteral("accessibility-granted")), c.announced)
            << c.atStart << c.later;
        view.reset();
        // The events are read from this file, so one left over would add its grant to the next
        // case's count.
        QFile::remove(folder.filePath(QStringLiteral("diagnostics.jsonl")));
    }
}

// The pages' words follow whether the desktop shows a tray, read again each time the walkthrough shows.
TEST_F(WelcomeViewTest, TheWordsSendTheUserToTheTrayOnlyWhereThereIsOne)
{
    makeView();
    // Reads texts() afresh on each call, so the same lambda sees the new words after the tray is
    // gone.
    const auto text
        = [&](const char* key) { return view->texts().value(QString::fromLatin1(key)).toString(); };
    EXPECT_TRUE(text("slidersBody").startsWith(QStringLiteral("Open Lumivane from its icon in the tray")));
    EXPECT_TRUE(text("whereItLivesCaption").startsWith(QStringLiteral("Lumivane lives in the tray.")));
    EXPECT_TRUE(text("whereItLivesBody").startsWith(QStringLiteral("Click it for the sliders.")));
    EXPECT_EQ(
        text("startingUpCaption"), QStringLiteral("It lives in the tray, so most people start it at login."));

    // A plain flag that tells the view nothing when it changes. The view learns of it through the
    // trayShown hook when it appears, and one signal covers all the texts.
    tray = false;
    QSignalSpy texts(view.get(), &WelcomeView::textsChanged);
    view->appear();
    EXPECT_EQ(texts.count(), 1);
    for (const char* key :
        { "slidersBody", "whereItLivesCaption", "whereItLivesBody", "startingUpCaption" }) {
        EXPECT_FALSE(text(key).contains(QStringLiteral("in the tray"))) << key;
        EXPECT_FALSE(text(key).contains(QStringLiteral("Click it"))) << key;
    }
    EXPECT_TRUE(text("slidersBody").startsWith(QStringLiteral("Start Lumivane again for its Settings")));
    EXPECT_TRUE(text("whereItLivesBody").contains(QStringLiteral("Ctrl+Q")));
    // The body holds a link into the settings, the way in that is left without a tray icon to
    // click.
    EXPECT_TRUE(text("whereItLivesBody").contains(QStringLiteral("href=\"lumivane://settings/general\"")))
        << text("whereItLivesBody").toStdString();
    view->disappear();
}

TEST_F(WelcomeViewTest, FooterButtonsMoveBetweenPagesAndClose)
{
    makeView();
    QSignalSpy pageChanged(view.get(), &WelcomeView::pageChanged);
    // press() takes the action as an int, hence the casts here and below.
    view->press(int(WelcomeSteps::Action::next));
    EXPECT_EQ(view->page(), WelcomePage::permission);
    view->press(int(WelcomeSteps::Action::back));
    EXPECT_EQ(view->page(), WelcomePage::welcome);
    view->goTo(QStringLiteral("done"));
    EXPECT_EQ(view->page(), WelcomePage::done);
    // The page is already done; the capitalised name neither moves it nor emits a change.
    view->goTo(QStringLiteral("Done"));
    EXPECT_EQ(view->page(), WelcomePage::done);
    // The three changes are welcome to permission, back to welcome, and on to done.
    EXPECT_EQ(pageChanged.count(), 3);
    // Open Settings closes the walkthrough first.
    view->press(int(WelcomeSteps::Action::openSettings));
    EXPECT_EQ(said, (QStringList { QStringLiteral("finish"), QStringLiteral("openSettings") }));
    said.clear();
    // Done on the last page and Skip Setup on an earlier one each call finish once, and neither
    // opens the settings.
    view->press(int(WelcomeSteps::Action::done));
    view->goTo(QStringLiteral("tryIt"));
    view->press(int(WelcomeSteps::Action::skip));
    EXPECT_EQ(said, (QStringList { QStringLiteral("finish"), QStringLiteral("finish") }));
}

// The payload has to hold a WelcomePage. A page's name as a string, or a plain number, leaves the
// page as it was.
TEST_F(WelcomeViewTest, AGoToNotificationSwitchesPagesOnlyWithAPage)
{
    makeView(WelcomePage::done);
    notifications.post(Notifications::welcomeGoTo, QStringLiteral("permission"));
    notifications.post(Notifications::welcomeGoTo, 2);
    // Drained before looking, so that a late reaction to either post would show.
    Testing::drainEvents();
    EXPECT_EQ(view->page(), WelcomePage::done);
    notifications.post(Notifications::welcomeGoTo, QVariant::fromValue(WelcomePage::permission));
    Testing::drainEvents();
    EXPECT_EQ(view->page(), WelcomePage::permission);
}

// One case for each way the run can end. Status 0 with the grant leaves no note. 126 asks the user
// to try again and keeps the commands hidden, since a second try may do. 127 and other failures
// such as 1 show the commands to run by hand, and 1 also passes on the helper's own message.
TEST_F(WelcomeViewTest, AskingRunsTheHelperThroughPkexecAndShowsHowItEnded)
{
    const struct
    {
        InputAccessHelper::ProcessResult answer;
        bool grants;
        QString note;
        bool manual;
    } cases[] = {
        { { true, 0, {} }, true, {}, false },
        { { true, 126, {} }, false, "The password prompt was closed. Press Allow Input Access to try again.",
            false },
        { { true, 127, {} }, false,
            "The system did not allow it. Ask whoever looks after this computer, or give the access by hand "
            "with "
            "the commands below.",
            true },
        { { true, 1, QStringLiteral("cp: permission denied") }, false,
            "The helper stopped with status 1: cp: permission denied", true },
    };
    for (const auto& c : cases) {
        platform.simulatedInputAccess().setGranted(false);
        // The fixture's runner reads this member when the helper is run, so it must be set before
        // asking.
        answer = c.answer;
        runs.clear();
        said.clear();
        makeView(WelcomePage::permission);
        view->appear();
        view->askForInputAccess();
        // Already true before any event is processed.
        EXPECT_TRUE(view->asked());
        // The grant lands while the prompt is up, as udev applies the rule.
        if (c.grants)
            platform.simulatedInputAccess().setGranted(true);
        Testing::drainEvents();
        // An assertion, because the next check reads the first run.
        ASSERT_EQ(runs.size(), 1);
        // pkexec is the program and the helper's path its only argument.
        EXPECT_EQ(runs.constFirst(),
            (QStringList { QStringLiteral("/usr/bin/pkexec"),
                QStringLiteral("/usr/libexec/lumivane/lumivane-input-access") }));
        // The view has its window step aside before it asks anything else of the hooks. value(0)
        // gives an empty string when nothing was said, so that fails as a mismatch.
        EXPECT_EQ(said.value(0), QStringLiteral("stepAside"));
        const QVariantMap permission = view->permission();
        EXPECT_EQ(view->granted(), c.grants);
        EXPECT_EQ(permission.value(QStringLiteral("runNote")).toString(), c.note) << c.answer.exitCode;
        EXPECT_EQ(permission.value(QStringLiteral("manual")).toBool(), c.manual) << c.answer.exitCode;
        // Having asked and still having no access is what sets this, whatever the exit status; the
        // closed prompt counts as well.
        EXPECT_EQ(permission.value(QStringLiteral("stubborn")).toBool(), !c.grants);
        const QStringList names = events();
        EXPECT_EQ(names.count(QStringLiteral("accessibility-requested")), 1);
        EXPECT_EQ(names.count(QStringLiteral("accessibility-granted")), c.grants ? 1 : 0);
        view.reset();
        QFile::remove(folder.filePath(QStringLiteral("diagnostics.jsonl")));
    }
}

TEST_F(WelcomeViewTest, AHelperThatIsNotOfferedNeverRunsAndTheCommandsShow)
{
    // Changed before makeView(), which hands the location to the helper it builds.
    location.protectedHelper = false;
    makeView(WelcomePage::permission);
    view->appear();
    // Asking does nothing here: no run, no request recorded, and asked() stays false.
    view->askForInputAccess();
    Testing::drainEvents();
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_FALSE(view->asked());
    const QVariantMap permission = view->permission();
    EXPECT_FALSE(permission.value(QStringLiteral("allowEnabled")).toBool());
    EXPECT_TRUE(permission.value(QStringLiteral("manual")).toBool());
    EXPECT_FALSE(events().contains(QStringLiteral("accessibility-requested")));
    view->copyCommands();
    // The copy is the only thing said, which also shows that the earlier asking did not make the
    // window step aside.
    ASSERT_EQ(said.size(), 1);
    // Neither the helper nor the rule is a file only root can change here: both are copied where only root
    // can change them and shown first. Then the group and account, the key helper with its rights, and the
    // rule that gives the devices to its group.
    EXPECT_TRUE(
        said.constFirst().startsWith(QStringLiteral("copy:sudo install -d -m 0700 /run/lumivane-install\n")));
    // The line breaks on both sides pin this as a whole command on its own line. The install line
    // below is matched only up to its mode, as paths follow.
    EXPECT_TRUE(said.constFirst().contains(QStringLiteral("\nsudo groupadd --system lumivane-input\n")));
    EXPECT_TRUE(
        said.constFirst().contains(QStringLiteral("sudo install -o root -g lumivane-input -m 6755 ")));
    EXPECT_TRUE(said.constFirst().contains(QStringLiteral("\nsudo modprobe uinput\n")));
    // Installed under the name the page's notes give it.
    EXPECT_TRUE(said.constFirst().contains(AccessibilityGrant::panePath() + QLatin1Char('\n')))
        << said.constFirst().toStdString();
}

// The simulated processes note the start and the quit request, so the test program itself keeps
// running.
TEST_F(WelcomeViewTest, QuitAndReopenStartsTheProgramWithoutAShellAndQuits)
{
    makeView(WelcomePage::permission);
    view->quitAndReopen();
    const auto starts = platform.simulatedProcesses().starts();
    ASSERT_EQ(starts.size(), 1u);
    // The program is the application's own path, not a command line for a shell to take apart.
    EXPECT_EQ(starts.front().program, QCoreApplication::applicationFilePath());
    // The new copy starts a second late, which leaves the running one time to quit.
    EXPECT_EQ(starts.front().delay, std::chrono::seconds(1));
    EXPECT_EQ(platform.simulatedProcesses().quitRequests(), 1);
}

// The switch follows the state that results, not the one wanted. Of the three cases that want it
// on, only "ok" ends on: a refusal leaves it off with an error, and a needed approval leaves it
// off and blocked.
TEST_F(WelcomeViewTest, TheLoginSwitchStoresWhatTheDesktopReports)
{
    using ServiceState = LoginItemService::State;
    const struct
    {
        const char* what;
        ServiceState before;
        bool approvalNeeded;
        std::optional<QString> refusal;
        bool want;
        bool on;
        bool blocked;
        QString error;
    } cases[] = {
        { "ok", ServiceState::NotRegistered, false, std::nullopt, true, true, false, {} },
        { "off", ServiceState::Registered, false, std::nullopt, false, false, false, {} },
        { "refused", ServiceState::NotRegistered, false, QStringLiteral("read-only autostart folder"), true,
            false, false, "The desktop refused: read-only autostart folder" },
        { "blocked", ServiceState::NotRegistered, true, std::nullopt, true, false, true, {} },
    };
    for (const auto& c : cases) {
        platform.simulatedLoginItems().setState(c.before);
        platform.simulatedLoginItems().setApprovalNeeded(c.approvalNeeded);
        platform.simulatedLoginItems().setRefusal(c.refusal);
        LumivaneSettings settings = model.settings();
        // The stored value starts as the opposite of the expected one, so the check below cannot
        // pass on a leftover. In "refused" it starts as true and has to become false.
        settings.launchAtLogin = !c.on;
        model.setSettings(settings);
        makeView(WelcomePage::done);
        view->appear();
        view->setLoginItem(c.want);
        EXPECT_EQ(view->loginOn(), c.on) << c.what;
        EXPECT_EQ(view->loginBlocked(), c.blocked) << c.what;
        EXPECT_EQ(view->loginError(), c.error) << c.what;
        EXPECT_EQ(model.settings().launchAtLogin, c.on) << c.what;
        // The saved stamp shows in all four cases, the refused one included.
        EXPECT_TRUE(view->saved()->isVisible()) << c.what;
        // The next use clears the refusal first.
        if (!c.error.isEmpty()) {
            // With the refusal lifted, a second use has to leave no trace of the old message.
            platform.simulatedLoginItems().setRefusal(std::nullopt);
            view->setLoginItem(true);
            EXPECT_EQ(view->loginError(), QString());
        }
        view.reset();
    }
}

// No scene is set, so the model starts without displays. Two checks follow: one that finds
// nothing, and one after the default scene is plugged in.
TEST_F(WelcomeViewTest, TryItWithNoDisplays)
{
    makeView(WelcomePage::tryIt);
    view->appear();
    Testing::drainEvents();
    EXPECT_TRUE(view->cards().isEmpty());
    EXPECT_FALSE(view->checkAgainBelow());
    EXPECT_EQ(view->found(), QStringLiteral("NO DISPLAYS"));
    EXPECT_EQ(view->statusLine(), QStringLiteral("No displays found"));
    EXPECT_TRUE(view->needsAttention());
    // A check that finds nothing new still says it ran, and what it found.
    EXPECT_EQ(view->checkNote(), QString());
    view->checkDisplaysAgain();
    EXPECT_TRUE(view->checking());
    EXPECT_EQ(view->checkNote(), QStringLiteral("Checking\u2026"));
    // The check finishes through the event loop, so the note is read only once checking() is
    // false.
    ASSERT_TRUE(Testing::runUntil([&] { return !view->checking(); }));
    EXPECT_EQ(view->checkNote(), QStringLiteral("Found no displays"));
    // A display plugged in shows after Check Displays Again, with no more to do.
    ASSERT_EQ(SimulatedScene::apply(SimulatedScene::defaultScene(), platform), std::nullopt);
    QSignalSpy displays(view.get(), &WelcomeView::displaysChanged);
    view->checkDisplaysAgain();
    ASSERT_TRUE(Testing::runUntil([&] { return !view->checking(); }));
    ASSERT_FALSE(view->cards().isEmpty());
    EXPECT_GE(displays.count(), 1);
    // The default scene's monitor that refuses DDC/CI is said apart, not counted as found.
    EXPECT_EQ(view->cards().size(), 4);
    // Four cards, but only three are counted as found; the fourth is the one that can't be
    // reached.
    EXPECT_EQ(view->checkNote(), QStringLiteral("Found 3 displays, 1 can't be reached"));
}

TEST_F(WelcomeViewTest, TryItCardsForControllableAndStuckDisplays)
{
    for (const Scene scene : { Scene::allControllable, Scene::withStuck }) {
        setScene(scene);
        makeView(WelcomePage::tryIt);
        // The cards are there without appear(), as the model was refreshed when the scene was set.
        const QVariantList cards = view->cards();
        // Asserted first because the loop uses one index for both lists; cards and rows must match
        // in number and order.
        ASSERT_EQ(cards.size(), int(model.rows().size()));
        bool anyStuck = false;
        for (qsizetype i = 0; i < cards.size(); ++i) {
            const QVariantMap card = cards.at(i).toMap();
            const DisplayRow& row = model.rows().at(i);
            EXPECT_EQ(card.value(QStringLiteral("key")).toString(), row.id());
            EXPECT_EQ(card.value(QStringLiteral("title")).toString(), row.name());
            EXPECT_EQ(card.value(QStringLiteral("readout")).toString(),
                row.identity.isBuiltIn ? QStringLiteral("BUILT-IN") : QStringLiteral("EXTERNAL"));
            const bool controllable = card.value(QStringLiteral("controllable")).toBool();
            EXPECT_EQ(controllable, row.isControllable());
            if (controllable) {
                EXPECT_EQ(card.value(QStringLiteral("caption")).toString(),
                    QStringLiteral("Drag a slider. The screen changes as you go."));
                EXPECT_EQ(card.value(QStringLiteral("hasContrast")).toBool(), row.contrast.has_value());
                EXPECT_EQ(card.value(QStringLiteral("hasVolume")).toBool(), row.volume.has_value());
                EXPECT_TRUE(card.value(QStringLiteral("remedy")).toString().isEmpty());
            } else {
                anyStuck = true;
                EXPECT_EQ(card.value(QStringLiteral("caption")).toString(), row.capability.explanation);
                // Compares two yes-or-no values: the card has a remedy exactly when the capability
                // has one.
                EXPECT_EQ(!card.value(QStringLiteral("remedy")).toString().isEmpty(),
                    row.capability.remedy.has_value());
            }
        }
        // Guards the loop itself: without a stuck card in the one scene, its else branch would
        // have checked nothing.
        EXPECT_EQ(anyStuck, scene == Scene::withStuck);
        EXPECT_EQ(view->checkAgainBelow(), scene == Scene::withStuck);
        view.reset();
    }
}

TEST_F(WelcomeViewTest, AFastDragEndsOnTheLastValueWithOneWriteInFlight)
{
    setScene(Scene::allControllable);
    makeView(WelcomePage::tryIt);
    const DisplayRow& first = model.rows().front();
    // The id is copied out here, and the checks at the end ask the model for its rows again
    // instead of relying on the reference.
    const QString key = first.id();
    const QString queued = levelKey(key, PresetLevel::brightness);
    // The moves run from 0.025 to 20 / 40 = 0.5 with no return to the event loop between them.
    for (int step = 1; step <= 20; ++step)
        view->setLevel(key, QStringLiteral("brightness"), step / 40.0);
    // One write runs; the moves after it collapse into one waiting value, the newest.
    EXPECT_EQ(model.drainingLevels().count(queued), 1u);
    // Asserted because at() below throws when the key is missing.
    ASSERT_EQ(model.pendingLevels().count(queued), 1u);
    EXPECT_DOUBLE_EQ(model.pendingLevels().at(queued).value, 0.5);
    EXPECT_TRUE(model.pendingLevels().at(queued).showHUD);
    EXPECT_TRUE(model.pendingLevels().at(queued).sync);
    // An empty drain list means the waiting value has been written too, so the row can be read.
    ASSERT_TRUE(Testing::runUntil([&] { return model.drainingLevels().empty(); }));
    ASSERT_TRUE(model.rows().front().brightness.has_value());
    EXPECT_NEAR(*model.rows().front().brightness, 0.5, 0.01);
}

} // namespace
} // namespace Lumivane
