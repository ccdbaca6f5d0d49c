/*
 * Checks AppDelegate from launch to quitting: the order of recorded events, command-line switches,
 * links, menu commands, the login item, recovery of dimmed displays and the way out at logout. A
 * fixture builds each launcher on simulated devices and a virtual clock, with its settings,
 * journal and logs in a temporary folder. Tests set hooks in place of real windows, call launch(),
 * then move the clock and drain the event loop, since delayed work needs both. The gamma state is
 * shared by the process, so it has to be bound before a launch and let go of afterwards.
 */
#include "Lumivane/AppDelegate.h"

#include "AppModel/AppModel.h"
#include "AppTestSupport.h"
#include "DisplayEngine/GammaState.h"
#include "DisplayEngine/JournalFile.h"
#include "Lumivane/Keys/DarkMode.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/LogLock.h"
#include "LumivaneCore/Notifications.h"
#include "LumivaneCore/OwnerAuthenticator.h"
#include "Platform/StartTask.h"
#include "Simulated/SimulatedEDID.h"
#include "Simulated/SimulatedMonitor.h"
#include "Simulated/SimulatedOwnerCheck.h"
#include "Simulated/SimulatedPlatform.h"
#include "Simulated/SimulatedScene.h"
#include "common/RunUntil.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QSessionManager>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using Testing::diagnostics;
using Testing::eventNames;

// A launch on the simulated backend and virtual time, in a support folder of its own.
class LaunchFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Set before make(), so that the launcher keeps its settings in this test's folder and not
        // in the user's own.
        qputenv("LUMIVANE_SUPPORT_DIR", folder.path().toUtf8());
        qunsetenv("LUMIVANE_UPDATE_TEST_FEED");
        // Time stands still unless a test moves it, so nothing with a delay can fire between two
        // checks.
        platform.virtualClock().setAutoAdvance(false);
        // Displays 7 and 8 are the ones the journals below name. Each gets a straight ramp from 0
        // to 1 per colour, that is, an undimmed table to go back to.
        for (const std::uint32_t display : { 7u, 8u })
            platform.simulatedGammaTables().addDisplay(
                display, { { { 0.0f, 1.0f }, { 0.0f, 1.0f }, { 0.0f, 1.0f } } });
        GammaState::bindShared(platform.gammaTables());
    }

    void TearDown() override
    {
        // The launcher goes first, while the shared gamma state and the folder are still there for
        // it.
        finish();
        // Leaves the process state without a journal in a folder that is about to go.
        GammaState::shared().configure({});
        qunsetenv("LUMIVANE_SUPPORT_DIR");
    }

    // Builds the launcher without launching it, which leaves room to set hooks. The new one is
    // made before the assignment destroys an older one, so loops call finish() after each case to
    // keep two from being alive at once.
    AppDelegate& make(QStringList arguments)
    {
        arguments.prepend(QStringLiteral("lumivane"));
        launcher = std::make_unique<AppDelegate>(platform, platform.virtualClock(), arguments,
            AppDelegate::Services { .recorder = recorder,
                .activity = activity,
                .notifications = notifications,
                .systemVersion = QStringLiteral("Debian GNU/Linux 12 (bookworm)"),
                .print = [this](const QString& line) { printed.append(line); } });
        return *launcher;
    }

    // Lets the launcher go, and wakes the timers and polls it left sleeping so that they end.
    void finish()
    {
        // Does nothing when the launcher is gone already, so a test may call finish() itself and
        // TearDown() can call it again.
        launcher.reset();
        Testing::drainEvents();
        // Moves past a whole day, so that waits of up to 25 hours end. The event loop is drained
        // before it, to let started tasks reach their sleep, and after it, to let the woken ones
        // finish.
        platform.virtualClock().advance(std::chrono::hours(25));
        Testing::drainEvents();
        // The launch sweeps the log on the shared pool; the sweep ends before the log goes.
        QThreadPool::globalInstance()->waitForDone();
    }

    QList<QJsonObject> events()
    {
        // Events may still be held in memory; the flush puts them into the file that is read next.
        recorder.flush();
        return diagnostics(folder.path());
    }

    QString journal() const { return folder.filePath(QStringLiteral("gamma-journal.json")); }

    // Members are destroyed in reverse order, so the launcher at the end goes before the recorder,
    // log and platform it refers to, and the folder goes last.
    QTemporaryDir folder;
    SimulatedPlatform platform;
    FlightRecorder recorder { platform.virtualClock(), folder.path() };
    ActivityLog activity { folder.filePath(QStringLiteral("activity.jsonl")) };
    Notifications notifications;
    QStringList printed;
    std::unique_ptr<AppDelegate> launcher;
};

TEST_F(LaunchFixture, EventsInOrder)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        // Displays a crashed run left dimmed.
        JournalFile::Factors journal;
        AppDelegate::Outcome outcome;
        QStringList events;
        // Start of the only line the launch may print; empty means that it prints nothing.
        QString printedStart;
    };
    const QStringList launched { QStringLiteral("login-item-status"), QStringLiteral("launched"),
        QStringLiteral("stored-displays") };
    const Case cases[] = {
        { "no switches", {}, {}, AppDelegate::Outcome::running, launched, {} },
        { "two dimmed", {}, { { 7, 0.5 }, { 8, 0.4 } }, AppDelegate::Outcome::running,
            QStringList { QStringLiteral("gamma-recovered") } + launched, {} },
        { "one dimmed", {}, { { 7, 0.5 } }, AppDelegate::Outcome::running,
            QStringList { QStringLiteral("gamma-recovered") } + launched, {} },
        { "login item off", { QStringLiteral("--login-item"), QStringLiteral("--off") }, {},
            AppDelegate::Outcome::quit, { QStringLiteral("login-item-status") },
            QStringLiteral("login item set to false; status is now ") },
        { "reset gamma", { QStringLiteral("--reset-gamma") }, { { 7, 0.5 } }, AppDelegate::Outcome::quit,
            { QStringLiteral("gamma-recovered"), QStringLiteral("login-item-status") }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so the files are removed to let each case count only its own
        // events.
        QFile::remove(folder.filePath(QStringLiteral("diagnostics.jsonl")));
        QFile::remove(activity.path());
        printed.clear();
        if (!c.journal.empty())
            JournalFile::write(c.journal, journal());

        AppDelegate& launch = make(c.arguments);
        EXPECT_EQ(launch.launch(), c.outcome);
        QList<QJsonObject> recorded = events();
        EXPECT_EQ(eventNames(recorded), c.events);
        if (!c.journal.empty()) {
            const auto count = QString::number(c.journal.size());
            // The count is recorded as text: a journal with displays 7 and 8 gives "2". The
            // recovery is expected as the first event, ahead of the login item's status.
            EXPECT_EQ(recorded.front().value(QStringLiteral("displays")).toString(), count);
            const QString detail = c.journal.size() == 1
                ? QStringLiteral("Lumivane closed while 1 display was dimmed in software. Put back.")
                : QStringLiteral("Lumivane closed while 2 displays were dimmed in software. Put back.");
            EXPECT_TRUE(Testing::readFile(activity.path()).contains(detail.toUtf8()));
            // The journal is emptied once the displays are put back, so that a later launch finds
            // nothing to recover.
            EXPECT_TRUE(JournalFile::read(journal()).empty());
        }
        if (c.printedStart.isEmpty()) {
            EXPECT_TRUE(printed.isEmpty());
        } else {
            ASSERT_EQ(printed.size(), 1);
            EXPECT_TRUE(printed.front().startsWith(c.printedStart)) << printed.front().toStdString();
        }
        for (const QJsonObject& event : recorded) {
            if (event.value(QStringLiteral("event")) == QLatin1String("launched")) {
                EXPECT_EQ(event.value(QStringLiteral("macos")).toString(),
                    QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
            }
        }

        // Called twice on purpose: quitting can be asked for more than once, yet the event must be
        // recorded once and come last. This holds as well for cases whose launch already ended in
        // quit.
        launch.terminate();
        launch.terminate();
        recorded = events();
        EXPECT_EQ(eventNames(recorded).count(QStringLiteral("terminated")), 1);
        EXPECT_EQ(eventNames(recorded).last(), QStringLiteral("terminated"));
        finish();
    }
}

TEST_F(LaunchFixture, ALoginItemThatCannotBeSetIsRecordedAndTheSettingFollowsTheService)
{
    // The stored wish to start at login has to be on disk before make(), for this launch to act on
    // it.
    QFile file(folder.filePath(QStringLiteral("settings.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"launchAtLogin": true})");
    file.close();
    platform.simulatedLoginItems().setRefusal(QStringLiteral("no autostart folder"));

    AppDelegate& launch = make({});
    EXPECT_EQ(launch.launch(), AppDelegate::Outcome::running);
    const QList<QJsonObject> recorded = events();
    const auto failed = std::find_if(recorded.cbegin(), recorded.cend(), [](const QJsonObject& event) {
        return event.value(QStringLiteral("event")) == QLatin1String("login-item-failed");
    });
    ASSERT_NE(failed, recorded.cend());
    EXPECT_EQ(failed->value(QStringLiteral("error")).toString(), QStringLiteral("no autostart folder"));
    // The refusal turns the setting off both in the model and in the file, so the window does not
    // show a login item that does not exist.
    EXPECT_FALSE(launch.model().settings().launchAtLogin);
    EXPECT_FALSE(Testing::readFile(file.fileName()).contains("\"launchAtLogin\": true"));
}

TEST_F(LaunchFixture, TheLaunchRegistersAMissingLoginItemButLeavesOneTheDesktopHoldsBack)
{
    using State = LoginItemService::State;
    struct Case
    {
        const char* name;
        State before;
        int requests;
        State after;
    };
    const Case cases[] = {
        { "not registered", State::NotRegistered, 1, State::Registered },
        { "turned off in the desktop's settings", State::RequiresApproval, 0, State::RequiresApproval },
        { "registered", State::Registered, 0, State::Registered },
    };
    QFile file(folder.filePath(QStringLiteral("settings.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"launchAtLogin": true})");
    file.close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedLoginItemService& items = platform.simulatedLoginItems();
        items.setState(c.before);
        // The service lives as long as the fixture and its count runs on through the cases, so
        // only the difference belongs to this launch.
        const int requestsBefore = items.requests();

        EXPECT_EQ(make({}).launch(), AppDelegate::Outcome::running);
        EXPECT_EQ(items.requests() - requestsBefore, c.requests);
        EXPECT_EQ(items.state(), c.after);
        // The setting stays on even when the desktop holds the item back: the user's wish is kept
        // apart from what the desktop allows.
        EXPECT_TRUE(launcher->model().settings().launchAtLogin);
        finish();
    }
}

TEST_F(LaunchFixture, QuittingPutsTheGammaBackUnlessATestFeedIsSet)
{
    for (const bool testFeed : { false, true }) {
        SCOPED_TRACE(testFeed);
        if (testFeed)
            qputenv("LUMIVANE_UPDATE_TEST_FEED", "file:///nowhere");
        AppDelegate& launch = make({});
        ASSERT_EQ(launch.launch(), AppDelegate::Outcome::running);
        // Dims display 7 to half, which gives quitting something to put back.
        ASSERT_TRUE(GammaState::shared().apply(0.5, 7, 1.0));
        launch.terminate();
        // Without the feed no factor may be left; with it the factor must still be there. One
        // comparison with the flag covers both.
        EXPECT_EQ(GammaState::shared().appliedFactor(7).has_value(), testFeed);
        EXPECT_EQ(eventNames(events()).last(), QStringLiteral("terminated"));
        // The case with the feed leaves display 7 dimmed in the shared state, which would
        // otherwise carry over into later tests.
        GammaState::shared().resetAll();
        qunsetenv("LUMIVANE_UPDATE_TEST_FEED");
        finish();
    }
}

TEST_F(LaunchFixture, DelayedSwitchesAndTheWelcomeReachTheirHooks)
{
    AppDelegate& launch
        = make({ QStringLiteral("--open-settings"), QStringLiteral("log"), QStringLiteral("--open-menu") });
    QList<std::optional<SettingsPane>> opened;
    int menus = 0;
    int welcomes = 0;
    // The hooks are set before launch() because the welcome opens during the call itself, before
    // the clock has moved.
    launch.hooks().openSettings = [&](std::optional<SettingsPane> pane) { opened.append(pane); };
    launch.hooks().showMenuForReview = [&] { ++menus; };
    launch.hooks().openWelcome = [&](std::optional<WelcomePage>) { ++welcomes; };
    ASSERT_EQ(launch.launch(), AppDelegate::Outcome::running);
    // The first launch shows the walkthrough once and remembers that it did.
    EXPECT_EQ(welcomes, 1);
    EXPECT_TRUE(launch.model().settings().hasSeenWelcome);

    // The delays start counting only once their tasks sleep on the clock. If the clock moved
    // before this drain, they would begin late and the exact times below would not hold.
    Testing::drainEvents();
    platform.virtualClock().advance(std::chrono::milliseconds(599));
    Testing::drainEvents();
    EXPECT_TRUE(opened.isEmpty());
    platform.virtualClock().advance(std::chrono::milliseconds(1));
    Testing::drainEvents();
    EXPECT_EQ(opened, (QList<std::optional<SettingsPane>> { SettingsPane::log }));
    EXPECT_EQ(menus, 0);
    // Settings open at 599 + 1 = 600 ms and the menu 300 ms later, at 900 ms, so the two do not
    // appear together.
    platform.virtualClock().advance(std::chrono::milliseconds(300));
    Testing::drainEvents();
    EXPECT_EQ(menus, 1);
}

TEST_F(LaunchFixture, URLsAndReopenOpenWindows)
{
    AppDelegate& launch = make({});
    QList<std::optional<SettingsPane>> panes;
    QList<std::optional<WelcomePage>> pages;
    launch.hooks().openSettings = [&](std::optional<SettingsPane> pane) { panes.append(pane); };
    launch.hooks().openWelcome = [&](std::optional<WelcomePage> page) { pages.append(page); };
    // Four links, of which three count. The first has capitals and an escaped space and still
    // finds the log pane, the https one is passed over without a record, and the unknown host
    // opens the settings with no pane named.
    launch.openURLs(
        { QStringLiteral("LUMIVANE://Settings/Display%20Log"), QStringLiteral("https://example.org/"),
            QStringLiteral("lumivane://welcome/try-it"), QStringLiteral("lumivane://elsewhere") });
    launch.reopen();
    // The first entry without a pane comes from the unknown link, the second from reopen().
    EXPECT_EQ(panes, (QList<std::optional<SettingsPane>> { SettingsPane::log, std::nullopt, std::nullopt }));
    EXPECT_EQ(pages, (QList<std::optional<WelcomePage>> { WelcomePage::tryIt }));
    const QList<QJsonObject> recorded = events();
    ASSERT_EQ(eventNames(recorded).count(QStringLiteral("url-opened")), 3);
    // The host is recorded as it was written, while the path has been lowered and its space turned
    // into a hyphen.
    EXPECT_EQ(recorded.front().value(QStringLiteral("host")).toString(), QStringLiteral("Settings"));
    EXPECT_EQ(recorded.front().value(QStringLiteral("path")).toString(), QStringLiteral("display-log"));
}

TEST_F(LaunchFixture, ALinkOrTheLaunchSwitchToTheActivityLogLeavesTheOwnerCheckToTheUnlockButton)
{
    // Any program on the desktop can send the link or start the application with the switch.
    const struct
    {
        const char* name;
        QStringList arguments;
        QStringList urls;
    } cases[] = {
        { "link", {}, { QStringLiteral("lumivane://settings/log") } },
        { "launch switch", { QStringLiteral("--open-settings"), QStringLiteral("log") }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedOwnerCheck check;
        // The launcher gets a plain pointer to this lock, so finish() at the end of the loop has
        // to destroy the launcher before the lock goes out of scope.
        LogLock lock(std::make_unique<OwnerAuthenticator>(check, LogLock::ownerActions()),
            platform.virtualClock(), recorder);
        launcher = std::make_unique<AppDelegate>(platform, platform.virtualClock(),
            QStringList { QStringLiteral("lumivane") } + c.arguments,
            AppDelegate::Services { .recorder = recorder,
                .activity = activity,
                .notifications = notifications,
                .logLock = &lock,
                .systemVersion = {},
                .print = {} });
        // The window shows the pane it is opened at; the log's pane asks as it appears.
        int shown = 0;
        launcher->hooks().openSettings = [&](std::optional<SettingsPane> pane) {
            if (pane == SettingsPane::log) {
                ++shown;
                lock.windowOpened();
                lock.askIfLocked();
            }
        };
        ASSERT_EQ(launcher->launch(), AppDelegate::Outcome::running);
        launcher->openURLs(c.urls);
        Testing::drainEvents();
        // The switch opens the pane only after this delay, whereas the link has opened it already.
        // Both cases must come to one showing.
        platform.virtualClock().advance(AppDelegate::openSettingsDelay);
        Testing::drainEvents();
        EXPECT_EQ(shown, 1);
        // Neither a waiting check nor a recorded one: the owner was not asked, although the hook
        // called askIfLocked() with the log still locked.
        EXPECT_EQ(check.waiting(), 0);
        EXPECT_TRUE(check.actions().isEmpty());
        EXPECT_FALSE(lock.isUnlocked());
        // A link while the pane shows asks nothing either.
        launcher->openURLs({ QStringLiteral("lumivane://settings/log") });
        Testing::drainEvents();
        EXPECT_TRUE(check.actions().isEmpty());

        // The owner presses Unlock.
        check.queue(OwnerCheck::Outcome::confirmed);
        EXPECT_TRUE(QCoro::waitFor(lock.unlock()));
        EXPECT_EQ(check.actions().size(), 1);
        finish();
    }
}

TEST_F(LaunchFixture, CommandsGoThroughOneTable)
{
    AppDelegate& launch = make({});
    QList<std::optional<SettingsPane>> panes;
    int quits = 0;
    int darkToggles = 0;
    launch.hooks().openSettings = [&](std::optional<SettingsPane> pane) { panes.append(pane); };
    launch.hooks().toggleDarkMode = [&] { ++darkToggles; };
    QObject::connect(&launch, &AppDelegate::quitRequested, [&] { ++quits; });
    // Runs without launch(), as the commands need only the hooks and the quit signal. Opening the
    // settings without a pane gives an empty value, which must stay distinct from the named panes
    // around it.
    for (const MenuCommand command :
        { MenuCommand::openAbout, MenuCommand::openSettings, MenuCommand::openLog,
            MenuCommand::openKeysSettings, MenuCommand::toggleDarkMode, MenuCommand::quit })
        launch.run(commandFor(command));
    EXPECT_EQ(panes,
        (QList<std::optional<SettingsPane>> {
            SettingsPane::about, std::nullopt, SettingsPane::log, SettingsPane::keys }));
    EXPECT_EQ(darkToggles, 1);
    EXPECT_EQ(quits, 1);
}

// The tray's menu is closed once its "Check Displays Again" is chosen: what the check found is handed
// on in words, once for presses that come while it runs, counting apart the displays it cannot reach.
TEST_F(LaunchFixture, CheckDisplaysAgainFromTheMenuSaysWhatItFoundOnce)
{
    // The scene supplies the displays to be found; apply() gives back no value when it succeeds.
    ASSERT_EQ(SimulatedScene::apply(SimulatedScene::defaultScene(), platform), std::nullopt);
    AppDelegate& launch = make({});
    QStringList found;
    launch.hooks().displayCheckFound = [&](const QString& words) { found.append(words); };
    launch.run(commandFor(MenuCommand::checkDisplaysAgain));
    // Comes while the first check is still under way, so it must not lead to a second message.
    launch.run(commandFor(MenuCommand::checkDisplaysAgain));
    ASSERT_TRUE(Testing::runUntil([&] {
        // Automatic advance is off, so each round moves the clock by a second; otherwise the waits
        // inside the check would never end.
        platform.virtualClock().advance(std::chrono::seconds(1));
        return !found.isEmpty();
    }));
    // A look of its own runs after any that the presses queued, so what they started has ended with it.
    bool looked = false;
    startTask(&launch, [&]() -> QCoro::Task<> {
        co_await launch.model().refresh(false, false);
        looked = true;
    });
    ASSERT_TRUE(Testing::runUntil([&] {
        platform.virtualClock().advance(std::chrono::seconds(1));
        return looked;
    }));
    Testing::drainEvents();
    // Exactly one message in spite of two presses. The display that cannot be reached is named
    // separately after the three that were found.
    EXPECT_EQ(found, QStringList { QStringLiteral("Found 3 displays, 1 can't be reached") });
}

// A desktop that announces no change of its scheme (the simulated one) is read again once the
// toggle has set it, so that an application matching the desktop follows.
TEST_F(LaunchFixture, AToggledDesktopAppearanceIsReadAgain)
{
    AppDelegate& launch = make({});
    int reads = 0;
    launch.hooks().desktopAppearanceToggled = [&] { ++reads; };
    ASSERT_EQ(launch.launch(), AppDelegate::Outcome::running);
    Testing::drainEvents();
    ASSERT_NE(launch.darkMode(), nullptr);
    int toggles = 0;
    // This signal also comes when a toggle fails, as the second half shows, so it marks the end of
    // an attempt and not a success.
    QObject::connect(launch.darkMode(), &DarkMode::toggled, [&toggles] { ++toggles; });
    const std::optional<bool> before = platform.simulatedDarkMode().isDark();
    launch.run(commandFor(MenuCommand::toggleDarkMode));
    ASSERT_TRUE(Testing::runUntil([&] { return toggles == 1; }));
    EXPECT_EQ(reads, 1);
    EXPECT_NE(platform.simulatedDarkMode().isDark(), before);
    // A toggle the desktop refused changes nothing to read.
    platform.simulatedDarkMode().failWith(QStringLiteral("no"));
    launch.run(commandFor(MenuCommand::toggleDarkMode));
    ASSERT_TRUE(Testing::runUntil([&] { return toggles == 2; }));
    // Both attempts have ended, but only the one that changed the desktop led to a reading.
    EXPECT_EQ(reads, 1);
    finish();
}

TEST_F(LaunchFixture, AGrantTakenAwayLetsGoOfTheKeyboards)
{
    SimulatedInputAccess& access = platform.simulatedInputAccess();
    SimulatedKeyDevices& devices = platform.simulatedKeyDevices();
    // Granted before the launch, so that the first poll already finds the permission and takes the
    // keyboard.
    access.setGranted(true);
    SimulatedKeyboard& media = devices.addMediaKeys();
    AppDelegate& launch = make({});
    ASSERT_EQ(launch.launch(), AppDelegate::Outcome::running);
    // The poll starts from the event loop.
    Testing::drainEvents();
    ASSERT_TRUE(Testing::runUntil([&] { return media.isHeld(); }));

    access.setGranted(false);
    // One poll interval is enough for the launcher to notice the loss. The wait that follows is in
    // real time, because the keyboard is let go on another thread.
    platform.virtualClock().advance(AppDelegate::accessibilityPoll);
    // Both conditions matter: an open handle or a sink left alive would mean that the tap had only
    // ended its grab.
    EXPECT_TRUE(Testing::runUntil([&] { return media.openHandles() == 0 && devices.sinksAlive() == 0; }));
    EXPECT_FALSE(media.isHeld());

    // The polling goes on after a loss, so a grant given back is noticed at the next interval
    // without a new launch.
    access.setGranted(true);
    platform.virtualClock().advance(AppDelegate::accessibilityPoll);
    EXPECT_TRUE(Testing::runUntil([&] { return media.isHeld(); }));
}

// A logout through the desktop's session manager takes the way out that quitting takes for the levels:
// the newest asked level is written and saved before the session manager hears back, and the logout is
// neither held up nor cancelled, nor the application ended, should another program cancel it.
TEST_F(LaunchFixture, ALogoutWritesAndSavesTheNewestAskedLevelsAndLetsTheSessionGoOn)
{
    // The opposite of the fixture's setting: the logout blocks until the levels are written, and
    // nobody could move the clock for it in the meantime.
    platform.virtualClock().setAutoAdvance(true);
    const QString path = QStringLiteral("/sys/class/drm/card0-DP-1");
    const QByteArray edid = SimulatedEDID::make(0x10AC, 0x4001, 0x5001, QStringLiteral("Monitor A"));
    const auto monitor = std::make_shared<SimulatedMonitor>(platform.clock(), path);
    // The display list, the service and the link's EDID share the path, and the screen shares the
    // number 1. Together they describe one monitor that the model can control.
    platform.simulatedDisplayList().addDisplay({ 1, 0, false, path, edid, std::nullopt });
    platform.simulatedDisplayList().setLinkEDID(path, edid);
    platform.simulatedAVServices().addService({ path, monitor, std::nullopt });
    platform.simulatedScreens().setScreen({ 1, QStringLiteral("Monitor A"), {}, false });

    AppDelegate& launch = make({});
    // The clock runs ahead by itself here, waking every timer the application holds while the levels are
    // written: the bound only guards against a hang, so that a loaded machine does not end the wait.
    launch.setLevelsWait(std::chrono::minutes(1));
    ASSERT_EQ(launch.launch(), AppDelegate::Outcome::running);
    AppModel& model = launch.model();
    ASSERT_TRUE(
        Testing::runUntil([&] { return model.rows().size() == 1 && model.rows().front().isControllable(); }));
    const QString key = model.rows().front().id();
    // Two drags in a row leave 0.64 as the newest level. The older 0.3 may be skipped but must not
    // be what the monitor or the settings end with.
    model.drag(PresetLevel::brightness, 0.3, key, false, false);
    model.drag(PresetLevel::brightness, 0.64, key, false, false);
    // A level must still be waiting at this point, or the logout would have nothing to write and
    // the checks after it would prove nothing.
    ASSERT_FALSE(model.drainingLevels().empty());

    auto* const application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    // Qt keeps its session manager as a child of the application, and the signal needs a real one
    // to pass along.
    auto* const manager = application->findChild<QSessionManager*>();
    ASSERT_NE(manager, nullptr);
    // The handlers run inside this call, as a session manager would have it, so everything after
    // it can be checked without waiting.
    Q_EMIT application->commitDataRequest(*manager);

    EXPECT_TRUE(model.drainingLevels().empty());
    // The dragged fraction arrives as 64. A monitor without this feature falls back to an empty
    // Feature, so the comparison fails instead of reading a missing value.
    EXPECT_EQ(monitor->feature(0x10).value_or(SimulatedMonitor::Feature {}).current, 64);
    const QJsonObject saved
        = QJsonDocument::fromJson(Testing::readFile(folder.filePath(QStringLiteral("settings.json"))))
              .object()
              .value(QStringLiteral("displays"))
              .toObject()
              .value(key)
              .toObject();
    EXPECT_EQ(saved.value(QStringLiteral("brightness")).toDouble(), 0.64);
    // The session may still be cancelled by another program, so the application has to stay in use
    // after saving.
    EXPECT_FALSE(launch.terminated());
    EXPECT_FALSE(eventNames(events()).contains(QStringLiteral("terminated")));
}

TEST(AppCommandTest, MenuCommandTable)
{
    using Does = AppCommand::Does;
    // One row per command: what it leads to, and its shortcut, empty where it has none. Two
    // commands may share a target, as openAbout and openUpdates both open the about pane.
    struct Case
    {
        MenuCommand command;
        AppCommand does;
        QString shortcut;
    };
    const Case cases[] = {
        { MenuCommand::openAbout, { Does::openSettings, SettingsPane::about }, {} },
        { MenuCommand::openSettings, { Does::openSettings, std::nullopt }, QStringLiteral("Ctrl+,") },
        { MenuCommand::checkDisplaysAgain, { Does::recheckDisplays, std::nullopt },
            QStringLiteral("Ctrl+R") },
        { MenuCommand::toggleDarkMode, { Does::toggleDarkMode, std::nullopt }, {} },
        { MenuCommand::openWelcome, { Does::openWelcome, std::nullopt }, {} },
        { MenuCommand::openLog, { Does::openSettings, SettingsPane::log }, QStringLiteral("Ctrl+L") },
        { MenuCommand::reportProblem, { Does::reportProblem, std::nullopt }, {} },
        { MenuCommand::openWebsite, { Does::openWebsite, std::nullopt }, {} },
        { MenuCommand::quit, { Does::quit, std::nullopt }, QStringLiteral("Ctrl+Q") },
        { MenuCommand::openUpdates, { Does::openSettings, SettingsPane::about }, {} },
        { MenuCommand::openDisplays, { Does::openSettings, SettingsPane::displays }, {} },
        { MenuCommand::openPresets, { Does::openSettings, SettingsPane::presets }, {} },
        { MenuCommand::openSound, { Does::openSettings, SettingsPane::sound }, {} },
        { MenuCommand::openKeysSettings, { Does::openSettings, SettingsPane::keys }, {} },
        { MenuCommand::revealSupportFolder, { Does::revealSupportFolder, std::nullopt }, {} },
    };
    for (const Case& c : cases) {
        // The enum has no text here, so a failing row is told by its number.
        SCOPED_TRACE(static_cast<int>(c.command));
        EXPECT_EQ(commandFor(c.command), c.does);
        EXPECT_EQ(shortcutFor(c.command), c.shortcut);
    }
}

} // namespace
} // namespace Lumivane
