/*
 * Checks the general settings pane: the login item, window places, display duration, appearance,
 * log periods and the lock on the Activity Log. A Rig builds the pane and what it depends on over
 * a simulated platform and a temporary support folder. Tests change a control and then compare the
 * pane, the model's settings, the file on disk and the stamp, because a change can reach some of
 * these and not others. The lock's answers come from a scripted authenticator or from a simulated
 * owner check, and events must be drained before their effect shows.
 */
#include "Settings/GeneralPane.h"

#include "AppModel/AppModel.h"
#include "Deck/SavedToast.h"
#include "Lumivane/AppTestSupport.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/LogLock.h"
#include "LumivaneCore/Notifications.h"
#include "LumivaneCore/OwnerAuthenticator.h"
#include "Settings/LogPrivacy.h"
#include "Simulated/SimulatedOwnerCheck.h"
#include "Simulated/SimulatedPlatform.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThreadPool>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace Lumivane {
namespace {

using LoginState = LoginItemService::State;

const QString turnOffFailed = QStringLiteral("That did not confirm it, so the Activity Log still asks.");

// An owner check that always answers the same; an unavailable one says so before it is asked, too.
class ScriptedAuthenticator final : public DeviceAuthenticating
{
public:
    explicit ScriptedAuthenticator(DeviceAuthResult answer)
        : m_answer(std::move(answer))
    { }
    // Derived from the same answer as authenticate(), so the two cannot contradict each other.
    std::optional<QString> unavailableReason() override
    {
        if (m_answer.kind() == DeviceAuthResult::Kind::unavailable)
            return m_answer.text();
        return std::nullopt;
    }
    // Answers without waiting and ignores the prompt text. Where a test still sees a delay, it
    // comes from the code that asks.
    QCoro::Task<DeviceAuthResult> authenticate(QString) override { co_return m_answer; }

private:
    DeviceAuthResult m_answer;
};

// The support folder of one test, set before the model reads it.
struct SupportFolder
{
    SupportFolder() { qputenv("LUMIVANE_SUPPORT_DIR", dir.path().toUtf8()); }
    // The variable belongs to the whole process, so it is removed or the next test would read a
    // folder that is gone.
    ~SupportFolder() { qunsetenv("LUMIVANE_SUPPORT_DIR"); }
    QString settingsPath() const { return dir.filePath(QStringLiteral("settings.json")); }

    // Constructed before the constructor's body runs, so its path exists when the variable is set.
    QTemporaryDir dir;
};

// A General pane over a model on the simulated platform, with a lock whose owner check answers `answer`.
struct Rig
{
    explicit Rig(DeviceAuthResult answer = DeviceAuthResult::success())
        : Rig(std::make_unique<ScriptedAuthenticator>(std::move(answer)))
    { }
    // The lock is built from the platform's clock and the recorder, which works because both are
    // declared above it.
    explicit Rig(std::unique_ptr<DeviceAuthenticating> authenticator)
        : lock(std::move(authenticator), platform.virtualClock(), recorder)
    {
        // Time moves only when a test moves it, so a stamp that was shown stays visible until it
        // has been checked.
        platform.virtualClock().setAutoAdvance(false);
    }
    ~Rig()
    {
        // The stamp's hide ends, so that nothing waits when the rig goes.
        platform.virtualClock().advance(std::chrono::seconds(2));
        Testing::drainEvents();
        // A new keep period sweeps the log on the shared pool; the sweep ends before the log goes.
        QThreadPool::globalInstance()->waitForDone();
    }

    // Changes the settings as if from elsewhere, without saving.
    void store(const std::function<void(LumivaneSettings&)>& edit)
    {
        // Edits a copy and hands it back whole, so the model sees one change however many fields
        // the edit touches.
        LumivaneSettings settings = model.settings();
        edit(settings);
        model.setSettings(settings);
    }
    // The settings as the file holds them; empty when none was written.
    QJsonObject file() const
    {
        QFile file(support.settingsPath());
        // A missing file gives an empty object, so a value read from it falls back to the default
        // passed by the test. The tests choose that default so that a missing key fails.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    bool written() const { return QFile::exists(support.settingsPath()); }

    // The order of the members matters. The folder comes first because its variable must be set
    // before the model is built, and the recorder and the log take their paths from it.
    SupportFolder support;
    SimulatedPlatform platform;
    FlightRecorder recorder { platform.virtualClock(), support.dir.path() };
    ActivityLog activity { support.dir.filePath(QStringLiteral("activity.jsonl")) };
    Notifications notifications;
    LogLock lock;
    AppModel model { platform, platform.virtualClock(),
        AppModel::Services { .recorder = &recorder,
            .activityLog = &activity,
            .logLock = &lock,
            .notifications = &notifications } };
    SavedToast toast { platform.virtualClock() };
    // Declared last, so it is destroyed before the model, the toast and the lock it was built
    // with.
    GeneralPane pane { model, toast, platform, lock, platform.virtualClock() };
};

// What is shown and stored is the state reported after the attempt, not the state asked for. In
// the refused case the user wants it on, the desktop says no, and both the toggle and the stored
// value end up off.
TEST(GeneralPane, TheLoginToggleFollowsWhatTheDesktopReportsAfterEachChange)
{
    const struct
    {
        const char* name;
        LoginState before;
        std::optional<QString> refusal;
        bool approvalNeeded;
        // Differs from the expected stored value in all four cases, so each one has to cause a
        // write.
        bool storedBefore;
        bool wanted;
        bool on;
        bool blocked;
        QString error;
        bool stored;
    } cases[] = {
        { "turned on", LoginState::NotRegistered, {}, false, false, true, true, false, {}, true },
        { "turned off", LoginState::Registered, {}, false, true, false, false, false, {}, false },
        { "refused", LoginState::NotRegistered, QStringLiteral("The folder is read-only."), false, true, true,
            false, false, QStringLiteral("Your desktop refused: The folder is read-only."), false },
        { "held back", LoginState::NotRegistered, {}, true, true, true, false, true, {}, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        SimulatedLoginItemService& service = rig.platform.simulatedLoginItems();
        service.setState(c.before);
        service.setRefusal(c.refusal);
        service.setApprovalNeeded(c.approvalNeeded);
        rig.store([&](LumivaneSettings& s) { s.launchAtLogin = c.storedBefore; });
        rig.pane.appear();
        // On first appearance the toggle follows the desktop, even where the stored setting says
        // otherwise.
        EXPECT_EQ(rig.pane.loginOn(), c.before == LoginState::Registered);

        rig.pane.setLoginItem(c.wanted);
        EXPECT_EQ(rig.pane.loginOn(), c.on);
        EXPECT_EQ(rig.pane.loginBlocked(), c.blocked);
        EXPECT_EQ(rig.pane.loginError(), c.error);
        EXPECT_EQ(rig.model.settings().launchAtLogin, c.stored);
        EXPECT_EQ(rig.file().value(QStringLiteral("launchAtLogin")).toBool(), c.stored);
        // The stamp shows for a refusal as well, because the stored value still changed from true
        // to false.
        EXPECT_TRUE(rig.toast.isVisible());
    }
}

TEST(GeneralPane, TheNextUseOfTheLoginToggleClearsARefusal)
{
    Rig rig;
    rig.platform.simulatedLoginItems().setRefusal(QStringLiteral("No."));
    rig.pane.setLoginItem(true);
    EXPECT_EQ(rig.pane.loginError(), QStringLiteral("Your desktop refused: No."));
    // The desktop now accepts, so the second attempt must both succeed and remove the old message.
    rig.platform.simulatedLoginItems().setRefusal(std::nullopt);
    rig.pane.setLoginItem(true);
    EXPECT_EQ(rig.pane.loginError(), QString());
    EXPECT_TRUE(rig.pane.loginOn());
}

TEST(GeneralPane, AnItemHeldBackShowsOffWithTheNoteWhenThePaneAppears)
{
    Rig rig;
    rig.platform.simulatedLoginItems().setState(LoginState::RequiresApproval);
    EXPECT_FALSE(rig.pane.loginBlocked()) << "read only when the pane comes on screen";
    // The state was changed behind the pane's back, and appear() is what makes it read the state
    // again.
    rig.pane.appear();
    EXPECT_TRUE(rig.pane.loginBlocked());
    EXPECT_FALSE(rig.pane.loginOn());
    EXPECT_EQ(GeneralPane::loginBlockedNote(),
        QStringLiteral("The desktop is holding this back. Allow Lumivane to start at login in your desktop's "
                       "settings."));
}

// One toggle stands for two settings. If only one of them is on, it shows off, and the first use
// turns both on.
TEST(GeneralPane, TheWindowToggleIsOnOnlyWhenBothPlacesAreRememberedAndSetsBoth)
{
    const struct
    {
        bool settingsWindow;
        bool otherWindows;
        bool shown;
    } cases[]
        = { { true, true, true }, { true, false, false }, { false, true, false }, { false, false, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.settingsWindow << c.otherWindows);
        Rig rig;
        rig.store([&](LumivaneSettings& s) {
            s.rememberSettingsWindowPlace = c.settingsWindow;
            s.rememberOtherWindowPlaces = c.otherWindows;
        });
        EXPECT_EQ(rig.pane.rememberWindowPlaces(), c.shown);
        // Each a change, so that each is written.
        for (const bool on : { !c.shown, c.shown }) {
            rig.pane.setRememberWindowPlaces(on);
            EXPECT_EQ(rig.pane.rememberWindowPlaces(), on);
            // The default is the opposite of what is expected, so a key missing from the file
            // fails the check.
            EXPECT_EQ(rig.file().value(QStringLiteral("rememberSettingsWindowPlace")).toBool(!on), on);
            EXPECT_EQ(rig.file().value(QStringLiteral("rememberOtherWindowPlaces")).toBool(!on), on);
        }
    }
}

TEST(GeneralPane, TheDisplayDurationReadsInTenthsOnItsSteps)
{
    Rig rig;
    rig.store([](LumivaneSettings& s) { s.hudSeconds = 1.4; });
    EXPECT_EQ(rig.pane.hudReadout(), QStringLiteral("1.4s"));

    // Values are limited to the range from 0.6 to 4.0 and moved to the nearest step: 9.0 becomes
    // 4.0, 0.0 becomes 0.6, and 1.31 becomes 1.4 and not 1.3. Something that is not a number ends
    // at the lower limit.
    const struct
    {
        double dragged;
        QString readout;
    } cases[] = {
        { 4.0, QStringLiteral("4.0s") },
        { 9.0, QStringLiteral("4.0s") },
        { 3.95, QStringLiteral("4.0s") },
        { 1.31, QStringLiteral("1.4s") },
        { 0.0, QStringLiteral("0.6s") },
        { std::nan(""), QStringLiteral("0.6s") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dragged);
        rig.pane.setHudSeconds(c.dragged);
        EXPECT_EQ(rig.pane.hudReadout(), c.readout);
        // Compared as text in the same format as the read-out, which avoids an exact comparison of
        // fractions.
        EXPECT_EQ(
            QString::asprintf("%.1fs", rig.file().value(QStringLiteral("hudSeconds")).toDouble()), c.readout);
    }
}

TEST(GeneralPane, EachControlWritesItsKey)
{
    Rig rig;
    rig.pane.setAppearance(QStringLiteral("dark"));
    EXPECT_EQ(rig.file().value(QStringLiteral("appearance")).toString(), QStringLiteral("dark"));
    rig.pane.setAppearance(QStringLiteral("system"));
    EXPECT_EQ(rig.pane.appearance(), QStringLiteral("system"));
    // Values are matched with their case, so the capital letter makes this an unknown one.
    rig.pane.setAppearance(QStringLiteral("System"));
    EXPECT_EQ(rig.pane.appearance(), QStringLiteral("system")) << "not a value: nothing changes";
    rig.pane.setShowInTaskbar(false);
    // The taskbar setting is stored under this key, and the default of true makes a missing key
    // fail.
    EXPECT_FALSE(rig.file().value(QStringLiteral("showInDock")).toBool(true));
    rig.pane.setShowHUD(false);
    EXPECT_FALSE(rig.file().value(QStringLiteral("showHUD")).toBool(true));
    EXPECT_FALSE(rig.pane.showHUD());

    rig.pane.openActivityLog();
    // The pane does not open the log itself; it leaves a request in the model.
    EXPECT_EQ(rig.model.pendingPane(), SettingsPane::log);

    QVariantList titles;
    for (const QVariant& option : GeneralPane::appearanceOptions())
        titles << option.toMap().value(QStringLiteral("title"));
    EXPECT_EQ(titles,
        (QVariantList { QStringLiteral("Match Desktop"), QStringLiteral("Light"), QStringLiteral("Dark") }));
}

// The stamp reports a completed save, so it must stay hidden both when there was nothing to save
// and when saving failed.
TEST(GeneralPane, SavedShowsOnlyAfterAWriteThatReachedTheFile)
{
    Rig rig;
    // Already on: nothing changes, nothing is written, nothing is shown.
    rig.pane.setShowHUD(true);
    rig.pane.setRememberWindowPlaces(true);
    // Setting a value that is already there must not even create the file.
    EXPECT_FALSE(rig.written());
    EXPECT_FALSE(rig.toast.isVisible());

    // A folder where the file should be: the change stays in memory, without the stamp.
    ASSERT_TRUE(QDir(rig.support.dir.path()).mkdir(QStringLiteral("settings.json")));
    rig.pane.setShowHUD(false);
    // The choice still applies for the running program, and the model holds the problem so it can
    // be reported.
    EXPECT_FALSE(rig.pane.showHUD());
    EXPECT_FALSE(rig.toast.isVisible());
    EXPECT_TRUE(rig.model.saveProblem());
}

// A stored value that is not among the fixed choices is added in its sorted place, so 30 minutes
// lands between 15 minutes and 1 hour. Out-of-range values are first moved to the nearest limit: 0
// days becomes 1 day and is added, while -5 minutes becomes 0, which is already listed as Lock at
// once.
TEST(LogPrivacy, TheMenusListTheFixedChoicesWithTheStoredValueInOrder)
{
    const auto labels = [](const QList<MenuChoice>& choices) {
        QStringList labels;
        for (const MenuChoice& choice : choices)
            labels << choice.label;
        return labels;
    };
    const struct
    {
        const char* name;
        QList<MenuChoice> choices;
        QStringList labels;
    } cases[] = {
        { "unlock 30", LogPrivacy::unlockChoices(30),
            { "Lock at once", "1 minute", "5 minutes", "15 minutes", "30 minutes", "1 hour" } },
        { "unlock 5", LogPrivacy::unlockChoices(5),
            { "Lock at once", "1 minute", "5 minutes", "15 minutes", "1 hour" } },
        { "unlock 1440", LogPrivacy::unlockChoices(1440),
            { "Lock at once", "1 minute", "5 minutes", "15 minutes", "1 hour", "1440 minutes" } },
        { "keep 1", LogPrivacy::keepChoices(1), { "1 day", "1 week", "30 days", "90 days", "1 year" } },
        { "keep 90", LogPrivacy::keepChoices(90), { "1 week", "30 days", "90 days", "1 year" } },
        { "keep 400", LogPrivacy::keepChoices(400),
            { "1 week", "30 days", "90 days", "1 year", "400 days" } },
        { "keep 0, out of range", LogPrivacy::keepChoices(0),
            { "1 day", "1 week", "30 days", "90 days", "1 year" } },
        { "unlock -5, out of range", LogPrivacy::unlockChoices(-5),
            { "Lock at once", "1 minute", "5 minutes", "15 minutes", "1 hour" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labels(c.choices), c.labels);
    }

    const QList<MenuChoice> unlock = LogPrivacy::unlockChoices(5);
    // Zero minutes has the closed lock as its symbol and one minute the open one.
    EXPECT_EQ(
        unlock.first(), (MenuChoice { qint64(0), QStringLiteral("Lock at once"), QStringLiteral("lock") }));
    EXPECT_EQ(
        unlock.at(1), (MenuChoice { qint64(1), QStringLiteral("1 minute"), QStringLiteral("lock.open") }));
    for (const MenuChoice& choice : LogPrivacy::keepChoices(1))
        EXPECT_EQ(choice.symbol, QStringLiteral("calendar"));
    // The plural form for a value outside the fixed choices; 1 day above covers the singular.
    EXPECT_EQ(LogPrivacy::keepTitle(2), QStringLiteral("2 days"));
}

// Showing a corrected value must not rewrite the user's settings. 5000 days reads as 3650 while
// the model keeps 5000, and only a pick stores the new number.
TEST(GeneralPane, AStoredPeriodOutOfRangeShowsTheNearestAndWritesOnlyWhenPicked)
{
    Rig rig;
    rig.store([](LumivaneSettings& s) {
        s.displayLogKeepDays = 5000;
        s.displayLogUnlockMinutes = -3;
    });
    VanesMenu& keep = *rig.pane.keepMenu();
    VanesMenu& unlock = *rig.pane.unlockMenu();
    EXPECT_EQ(keep.currentLabel(), QStringLiteral("3650 days"));
    EXPECT_EQ(keep.choices().last().label, QStringLiteral("3650 days"));
    EXPECT_EQ(unlock.currentLabel(), QStringLiteral("Lock at once"));
    // -3 is shown as 0, one of the five fixed choices, so no extra entry appears.
    EXPECT_EQ(unlock.choices().size(), 5);
    EXPECT_EQ(rig.model.settings().displayLogKeepDays, 5000);
    EXPECT_FALSE(rig.written());
    EXPECT_FALSE(rig.toast.isVisible());

    // Picking the value shown writes it.
    keep.click();
    // The corrected value is the largest and therefore last. It is already the label shown, yet
    // picking it counts as a change because the stored value differs.
    keep.list()->chooseAt(int(keep.choices().size()) - 1);
    EXPECT_EQ(rig.model.settings().displayLogKeepDays, 3650);
    EXPECT_EQ(rig.file().value(QStringLiteral("displayLogKeepDays")).toInteger(), 3650);
    EXPECT_TRUE(rig.toast.isVisible());

    unlock.click();
    // The choices are 0, 1, 5, 15 and 60 minutes, so index 4 is one hour.
    unlock.list()->chooseAt(4);
    EXPECT_EQ(rig.file().value(QStringLiteral("displayLogUnlockMinutes")).toInteger(), 60);
    EXPECT_EQ(unlock.currentLabel(), QStringLiteral("1 hour"));
}

// A failed check keeps the lock and explains why, and a cancelled one keeps it without a message.
// Where no check is possible the lock does turn off, since nobody could ever confirm it, and the
// note gives the reason.
TEST(GeneralPane, TurningTheLockOffAsksTheOwnerAndWritesOnlyOnConsent)
{
    const QString noPassword = QStringLiteral("This computer has no login password.");
    const struct
    {
        const char* name;
        DeviceAuthResult answer;
        bool locked;
        QString message;
        bool noteWarns;
    } cases[] = {
        { "confirmed", DeviceAuthResult::success(), false, {}, false },
        { "failed", DeviceAuthResult::failed(), true, turnOffFailed, false },
        { "cancelled", DeviceAuthResult::cancelled(), true, {}, false },
        { "no check possible", DeviceAuthResult::unavailable(noPassword), false, {}, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.answer);
        // Lets the pane ask whether a check is available, so the note can warn before the toggle
        // is used.
        rig.pane.appear();
        EXPECT_EQ(rig.pane.lockNoteWarns(), c.noteWarns);
        EXPECT_EQ(rig.pane.lockNote(),
            c.noteWarns ? noPassword
                        : QStringLiteral("Your password, before it shows anything. A lock in Lumivane, not "
                                         "encryption: anybody signed in as you can still open the file."));
        ASSERT_TRUE(rig.pane.logLocked());

        rig.pane.setLogLock(false);
        EXPECT_TRUE(rig.pane.logLocked()) << "nothing is written before the owner answers";
        // The request runs as a task, and its answer takes effect only once events are handled.
        Testing::drainEvents();
        EXPECT_EQ(rig.pane.logLocked(), c.locked);
        EXPECT_EQ(rig.pane.lockMessage(), c.message);
        // No file existed before, so its presence alone tells whether the change was saved.
        EXPECT_EQ(rig.written(), !c.locked);
        EXPECT_EQ(rig.toast.isVisible(), !c.locked);
        // The toggle is held while the owner is being asked, and it must be released after a
        // refusal too.
        EXPECT_TRUE(rig.pane.logLockEditable());
    }
}

// Here the reason comes from the check itself. Unlike the scripted authenticator, this one cannot
// say beforehand that it is unavailable, so the note changes only after the first attempt.
TEST(GeneralPane, WhenNothingCanAskTheLockTurnsOffAndTheNoteSaysWhy)
{
    const struct
    {
        const char* name;
        OwnerCheck::Outcome outcome;
        QString note;
    } cases[] = {
        { "no system bus", OwnerCheck::Outcome::noSystemBus, OwnerAuthenticator::noSystemBus() },
        { "no polkit", OwnerCheck::Outcome::noAuthority, OwnerAuthenticator::noAuthority() },
        { "polkit without the actions", OwnerCheck::Outcome::actionMissing,
            OwnerAuthenticator::actionsMissing(SimulatedOwnerCheck().actionsFile()) },
        { "no authentication agent", OwnerCheck::Outcome::noAgent, OwnerAuthenticator::noAgent() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the rig, so it is still there when the authenticator that uses it is
        // destroyed.
        SimulatedOwnerCheck check;
        Rig rig(std::make_unique<OwnerAuthenticator>(check, LogLock::ownerActions()));
        rig.pane.appear();
        EXPECT_FALSE(rig.pane.lockNoteWarns()) << "nothing is known before a check";
        // Queued before the toggle is used, so the check finds its outcome waiting and the test
        // need not answer it by hand.
        check.queue(c.outcome);
        rig.pane.setLogLock(false);
        Testing::drainEvents();
        EXPECT_FALSE(rig.pane.logLocked());
        EXPECT_TRUE(rig.written());
        // The explanation belongs in the note; the message is kept for an attempt that left the
        // lock on.
        EXPECT_EQ(rig.pane.lockMessage(), QString());
        EXPECT_TRUE(rig.pane.lockNoteWarns());
        EXPECT_EQ(rig.pane.lockNote(), c.note);
    }
}

// Only turning the lock off needs the owner. No events are drained here, so the write has to
// happen within the call.
TEST(GeneralPane, TurningTheLockOnWritesAtOnce)
{
    Rig rig;
    rig.store([](LumivaneSettings& s) { s.displayLogLocked = false; });
    rig.pane.setLogLock(true);
    EXPECT_TRUE(rig.file().value(QStringLiteral("displayLogLocked")).toBool());
    EXPECT_TRUE(rig.lock.required());
}

// The request can outlive the pane that made it. The pane is destroyed once before the task has
// begun and once while the check is waiting, and in both cases the lock must stay on and no file
// may appear.
TEST(GeneralPane, APaneGoneBeforeTheOwnerAnswersWritesNothing)
{
    SimulatedOwnerCheck check;
    Rig rig(std::make_unique<OwnerAuthenticator>(check, LogLock::ownerActions()));
    for (const bool answerFirst : { false, true }) {
        SCOPED_TRACE(answerFirst);
        // A pane apart from the rig's own, so it can be destroyed while the model, the toast and
        // the lock live on.
        auto pane = std::make_unique<GeneralPane>(
            rig.model, rig.toast, rig.platform, rig.lock, rig.platform.virtualClock());
        pane->setLogLock(false);
        if (answerFirst) {
            // Gone while the owner check is on screen.
            Testing::drainEvents();
            // Proves that the check has really begun, or the answer below would test the same case
            // as the other branch.
            ASSERT_EQ(check.waiting(), 1);
            EXPECT_FALSE(pane->logLockEditable()) << "the toggle waits for the answer";
            pane.reset();
            // The owner agrees, but the pane that would have stored the change is gone.
            check.answer(OwnerCheck::Outcome::confirmed);
        } else {
            // Gone before the task began.
            pane.reset();
        }
        // Runs whatever is still queued, so that a late write would happen before the checks and
        // be caught.
        Testing::drainEvents();
        EXPECT_EQ(check.waiting(), 0);
        EXPECT_TRUE(rig.model.settings().displayLogLocked);
        EXPECT_FALSE(rig.written());
    }
}

TEST(GeneralPane, TextsNameThisComputerNotAnotherSystem)
{
    EXPECT_EQ(GeneralPane::privacyCaption(),
        QStringLiteral(
            "The Activity Log stays on this computer. It is never synced and never sent with a report."));
    EXPECT_EQ(GeneralPane::keepNote(), QStringLiteral("Older lines are erased from this computer."));
    // Only the ending is compared, so the first part of the note can change without touching this
    // test.
    EXPECT_TRUE(GeneralPane::diagnosticsNote().endsWith(
        QStringLiteral("leave this computer only in a problem report you send.")));
    EXPECT_EQ(GeneralPane::taskbarTitle(), QStringLiteral("Show in the taskbar and the app switcher"));
    EXPECT_EQ(GeneralPane::presenceTitle(), QStringLiteral("Where Lumivane Shows Up"));
    EXPECT_EQ(GeneralPane::loginTitle(), QStringLiteral("Start Lumivane when I log in"));
}

} // namespace
} // namespace Lumivane
