/*
 * Exercises the lock that hides the Activity Log until the owner confirms, from a single prompt up
 * to polkit and logind mocks. Most tests build a Rig, whose lock asks a scripted owner check,
 * measures its grace on a virtual clock and writes to a recorder in a temporary folder. A test
 * queues or gives an answer, then compares the lock's state, its message or warning, the polkit
 * actions asked for and the recorded events. The last fixture swaps in the Linux backends on a
 * private bus, where signals arrive asynchronously and have to be waited for.
 */
#include "LumivaneCore/LogLock.h"

#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/OwnerAuthenticator.h"
#include "Platform/Linux/LinuxSessionEvents.h"
#include "Platform/Linux/PolkitOwnerCheck.h"
#include "Platform/Simulated/SimulatedOwnerCheck.h"
#include "Platform/Simulated/SimulatedSessionEvents.h"
#include "Platform/Simulated/VirtualClock.h"
#include "common/PrivateBus.h"
#include "common/RunUntil.h"
#include "common/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Lumivane;
using namespace Lumivane::Testing;
using namespace std::chrono_literals;
using Outcome = OwnerCheck::Outcome;

namespace {

// Unlocking asks for the first action and turning the protection off for the second. Tests compare
// these ids and the two messages below with the lock's own values, so a change to the wording or
// the ids has to be made here too.
const QString showAction = QStringLiteral("org.lumivane.activity-log.show");
const QString stopAskingAction = QStringLiteral("org.lumivane.activity-log.stop-asking");
const QString unlockFailed = QStringLiteral("That did not unlock it. Try again.");
const QString turnOffFailed = QStringLiteral("That did not confirm it, so the Activity Log still asks.");

// The lock's diagnostics events, each as "event field=value".
QStringList lockEvents(FlightRecorder& recorder, const QString& folder)
{
    // The events have to be in the file before it is read back.
    recorder.flush();
    QStringList events;
    for (const QByteArray& line :
        readFile(QDir(folder).filePath(QStringLiteral("diagnostics.jsonl"))).split('\n')) {
        // An empty line, such as the one after the last newline, parses to an empty object. Its
        // event name is then empty and the prefix test below skips it.
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        const QString event = object.value(QStringLiteral("event")).toString();
        if (!event.startsWith(QStringLiteral("loglock.")))
            continue;
        // Each field besides the name and the time becomes an entry of its own, so an event with
        // two such fields would give two entries and one with none would give nothing. A value
        // that is not a string shows as empty.
        for (const QString& key : object.keys()) {
            if (key != QStringLiteral("event") && key != QStringLiteral("at"))
                events << event + QLatin1Char(' ') + key + QLatin1Char('=') + object.value(key).toString();
        }
    }
    return events;
}

// An owner check that always gives the same result.
class FixedAuthenticator final : public DeviceAuthenticating
{
public:
    explicit FixedAuthenticator(DeviceAuthResult result)
        : m_result(std::move(result))
    { }
    // Reports no obstacle in advance, so the result comes from authenticate() alone, even when
    // that result is "unavailable".
    std::optional<QString> unavailableReason() override { return std::nullopt; }
    // The stored result is copied out, so one instance can answer an unlock and then a turn-off.
    QCoro::Task<DeviceAuthResult> authenticate(QString) override { co_return m_result; }

private:
    DeviceAuthResult m_result;
};

// A lock with a scripted owner check, on virtual time, recording into a temporary folder.
struct Rig
{
    Rig() = default;
    // Replaces the default initialiser of lock. The scripted check still exists in such a rig, but
    // the lock does not ask it, so unlockWith() and turnOffWith() have no influence here.
    explicit Rig(std::unique_ptr<DeviceAuthenticating> authenticator)
        : lock(std::move(authenticator), clock, recorder)
    { }

    QStringList events() { return lockEvents(recorder, folder.path()); }
    bool unlockWith(Outcome outcome)
    {
        // The answer is queued before the call because waitFor() blocks until the coroutine ends;
        // with no answer ready the prompt would stay up and the test would hang.
        check.queue(outcome);
        return QCoro::waitFor(lock.unlock());
    }
    bool turnOffWith(Outcome outcome)
    {
        check.queue(outcome);
        return QCoro::waitFor(lock.authorizeTurningOff());
    }
    // Answers the check on screen and lets it resume.
    void answer(Outcome outcome)
    {
        check.answer(outcome);
        // An empty waiting list is not enough: the lock's coroutine must also have run on past the
        // check before its state can be compared. If no prompt is up, both conditions already
        // hold.
        EXPECT_TRUE(runUntil([&] { return check.waiting() == 0 && !lock.authenticating(); }));
    }
    // Opens the window, unlocks and closes it again.
    void unlockAndClose()
    {
        lock.windowOpened();
        EXPECT_TRUE(unlockWith(Outcome::confirmed));
        lock.windowClosed();
    }

    // The order of these members matters. The recorder is built from the clock and the folder, and
    // the lock from the check, the clock and the recorder, so each has to come after what it uses.
    // Destruction runs the other way, and the lock goes first.
    QTemporaryDir folder;
    VirtualClock clock;
    FlightRecorder recorder { clock, folder.path() };
    SimulatedOwnerCheck check;
    SimulatedSessionEvents sessionEvents;
    // The lock owns the authenticator, which in turn asks the rig's own check, so outcomes queued
    // on that check reach this lock.
    LogLock lock { std::make_unique<OwnerAuthenticator>(check, LogLock::ownerActions()), clock, recorder };
};

TEST(LogLock, OpeningTheWindowAsksOnceWhileThePromptIsUp)
{
    Rig rig;
    int unlockedChanges = 0;
    QObject::connect(&rig.lock, &LogLock::isUnlockedChanged, [&] { ++unlockedChanges; });

    rig.lock.windowOpened();
    // Looking again at a lock that is still shut must not emit the change signal.
    rig.lock.update();
    EXPECT_FALSE(rig.lock.isUnlocked());
    EXPECT_EQ(unlockedChanges, 0) << "told only of changes";

    rig.lock.askIfLocked();
    // Lets the check started by askIfLocked() come up on screen before the waiting prompts are
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.check.waiting(), 1);
    EXPECT_TRUE(rig.lock.authenticating());
    rig.lock.askIfLocked();
    QCoreApplication::processEvents();
    // The second unlock has to return false at once. Were it to wait for the prompt already up,
    // waitFor() would never return, since the answer is given further down.
    EXPECT_FALSE(QCoro::waitFor(rig.lock.unlock())) << "a check is already on screen";
    EXPECT_EQ(rig.check.actions(), QStringList { showAction });

    rig.answer(Outcome::confirmed);
    EXPECT_TRUE(rig.lock.isUnlocked());
    EXPECT_FALSE(rig.lock.authenticating());
    EXPECT_EQ(unlockedChanges, 1);
    EXPECT_TRUE(QCoro::waitFor(rig.lock.unlock())) << "no second prompt while unlocked";
    EXPECT_EQ(rig.check.actions().size(), 1);
    EXPECT_EQ(rig.events(), QStringList { QStringLiteral("loglock.unlock result=success") });
}

TEST(LogLock, StaysUnlockedForTheGraceAfterTheWindowCloses)
{
    // The log stays open only while the time since closing is less than the grace: 299 s of 300
    // still counts, exactly 300 s does not. With a grace of 0 even 0 s is too long.
    const struct
    {
        const char* name;
        double grace;
        std::chrono::seconds closedFor;
        bool unlocked;
    } cases[] = {
        { "within the grace", 300, 299s, true },
        { "at its end", 300, 300s, false },
        { "long after", 300, 3600s, false },
        { "no grace", 0, 0s, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.lock.setGrace(c.grace);
        rig.unlockAndClose();
        rig.clock.advance(c.closedFor);
        rig.lock.windowOpened();
        EXPECT_EQ(rig.lock.isUnlocked(), c.unlocked);
        rig.lock.askIfLocked();
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.check.waiting(), c.unlocked ? 0 : 1);
        // Ends the prompt that the locked cases have put up, so that no check is pending when the
        // rig is destroyed.
        rig.answer(Outcome::dismissed);
    }
}

TEST(LogLock, AGraceOfZeroLocksAsTheWindowCloses)
{
    Rig rig;
    rig.lock.setGrace(0);
    rig.unlockAndClose();
    // The lock shuts on the close itself here, without waiting for the window to open again as it
    // does with a longer grace.
    EXPECT_FALSE(rig.lock.isUnlocked());
    rig.lock.windowClosed();
    EXPECT_FALSE(rig.lock.isUnlocked()) << "a second report of the same close changes nothing";
}

TEST(LogLock, TheGraceRunsOnBootTimeNotTheWallClock)
{
    // Both cases use the default grace of 300 s. In the first, 200 s and 100 s pass, which reaches
    // it, although the wall clock was set back 3600 s in between and would suggest the log had not
    // been closed that long. In the second, the hour spent suspended counts as well; the lock
    // observes no session events here, so elapsed time alone has to shut it.
    const struct
    {
        const char* name;
        std::function<void(VirtualClock&)> meanwhile;
    } cases[] = {
        { "wall clock set back an hour",
            [](VirtualClock& clock) {
                clock.advance(200s);
                clock.setWallTime(clock.wallTime().addSecs(-3600));
                clock.advance(100s);
            } },
        { "asleep with no notice", [](VirtualClock& clock) { clock.suspendMachine(1h); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.unlockAndClose();
        c.meanwhile(rig.clock);
        rig.lock.windowOpened();
        EXPECT_FALSE(rig.lock.isUnlocked());
    }
}

TEST(LogLock, AnUnlockThatWentStaleIsNoticedBeforeAnswering)
{
    Rig rig;
    // The window is never opened in this test, so the 300 s grace counts from the unlock itself.
    EXPECT_TRUE(rig.unlockWith(Outcome::confirmed));
    rig.clock.advance(301s);
    EXPECT_TRUE(rig.lock.isUnlocked()) << "no timer: stale until the next look";
    // unlock() looks at the elapsed time before it answers. Without that look it would return true
    // from the stale state and no second prompt would appear.
    EXPECT_FALSE(rig.unlockWith(Outcome::dismissed));
    EXPECT_FALSE(rig.lock.isUnlocked());
    EXPECT_EQ(rig.check.actions().size(), 2);
}

TEST(LogLock, ChangingTheGraceWaitsForTheNextLook)
{
    Rig rig;
    rig.unlockAndClose();
    rig.clock.advance(100s);
    // 100 s have passed, which is already more than the new grace of 50 s, yet setGrace() leaves
    // the state alone. Opening the window compares the two and locks.
    rig.lock.setGrace(50);
    EXPECT_TRUE(rig.lock.isUnlocked());
    rig.lock.windowOpened();
    EXPECT_FALSE(rig.lock.isUnlocked());
}

TEST(LogLock, UnlockingGoesByTheOwnersAnswer)
{
    // The outcomes fall into three groups. A confirmation opens the log; a refusal or a dismissal
    // keeps it shut, and only the refusal leaves a message. The five ways in which no check is
    // possible open it with a warning that says why, and are recorded as "unavailable" and not as
    // "success".
    const struct
    {
        const char* name;
        Outcome outcome;
        bool unlocked;
        QString message;
        QString warning;
        QString result;
    } cases[] = {
        { "confirmed", Outcome::confirmed, true, {}, {}, QStringLiteral("success") },
        { "refused", Outcome::failed, false, unlockFailed, {}, QStringLiteral("failed") },
        { "dismissed", Outcome::dismissed, false, {}, {}, QStringLiteral("cancelled") },
        { "no password", Outcome::impossible, true, {}, OwnerAuthenticator::noPassword(),
            QStringLiteral("unavailable") },
        { "actions not installed", Outcome::actionMissing, true, {},
            OwnerAuthenticator::actionsMissing(SimulatedOwnerCheck().actionsFile()),
            QStringLiteral("unavailable") },
        { "no agent", Outcome::noAgent, true, {}, OwnerAuthenticator::noAgent(),
            QStringLiteral("unavailable") },
        { "no system bus", Outcome::noSystemBus, true, {}, OwnerAuthenticator::noSystemBus(),
            QStringLiteral("unavailable") },
        { "no polkit", Outcome::noAuthority, true, {}, OwnerAuthenticator::noAuthority(),
            QStringLiteral("unavailable") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.lock.windowOpened();
        EXPECT_EQ(rig.unlockWith(c.outcome), c.unlocked);
        EXPECT_EQ(rig.lock.isUnlocked(), c.unlocked);
        EXPECT_EQ(rig.lock.message(), c.message);
        EXPECT_EQ(rig.lock.warning(), c.warning);
        EXPECT_EQ(rig.events(), QStringList { QStringLiteral("loglock.unlock result=") + c.result });
    }
}

TEST(LogLock, TurningOffAsksEvenWhileUnlocked)
{
    // The outcomes are treated as for unlocking, but with a message of their own and under the
    // event name turn_off.
    const struct
    {
        const char* name;
        Outcome outcome;
        bool allowed;
        QString message;
        QString warning;
        QString result;
    } cases[] = {
        { "confirmed", Outcome::confirmed, true, {}, {}, QStringLiteral("success") },
        { "refused", Outcome::failed, false, turnOffFailed, {}, QStringLiteral("failed") },
        { "dismissed", Outcome::dismissed, false, {}, {}, QStringLiteral("cancelled") },
        { "no password", Outcome::impossible, true, {}, OwnerAuthenticator::noPassword(),
            QStringLiteral("unavailable") },
        { "actions not installed", Outcome::actionMissing, true, {},
            OwnerAuthenticator::actionsMissing(SimulatedOwnerCheck().actionsFile()),
            QStringLiteral("unavailable") },
        { "no agent", Outcome::noAgent, true, {}, OwnerAuthenticator::noAgent(),
            QStringLiteral("unavailable") },
        { "no system bus", Outcome::noSystemBus, true, {}, OwnerAuthenticator::noSystemBus(),
            QStringLiteral("unavailable") },
        { "no polkit", Outcome::noAuthority, true, {}, OwnerAuthenticator::noAuthority(),
            QStringLiteral("unavailable") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.lock.windowOpened();
        ASSERT_TRUE(rig.unlockWith(Outcome::confirmed));
        EXPECT_EQ(rig.turnOffWith(c.outcome), c.allowed);
        // The second entry shows that being unlocked does not stand in for this confirmation: the
        // prompt comes up again, under its own action.
        EXPECT_EQ(rig.check.actions(), (QStringList { showAction, stopAskingAction }));
        EXPECT_TRUE(rig.lock.required()) << "the caller turns the setting off";
        // A refused or dismissed turn-off does not shut a log that was already open.
        EXPECT_TRUE(rig.lock.isUnlocked());
        EXPECT_EQ(rig.lock.message(), c.message);
        EXPECT_EQ(rig.lock.warning(), c.warning);
        EXPECT_EQ(rig.events(),
            (QStringList { QStringLiteral("loglock.unlock result=success"),
                QStringLiteral("loglock.turn_off result=") + c.result }));
    }

    // With the protection already off there is nothing to confirm, so the call returns true
    // without a prompt.
    Rig off;
    off.lock.setRequired(false);
    EXPECT_TRUE(QCoro::waitFor(off.lock.authorizeTurningOff()));
    EXPECT_TRUE(off.check.actions().isEmpty());
}

TEST(LogLock, ASecondTurnOffWhileAPromptIsUpIsRefused)
{
    Rig rig;
    // The coroutine runs as far as its prompt as soon as it is called. The task is kept so that
    // its result can be collected once the prompt is answered.
    QCoro::Task<bool> first = rig.lock.authorizeTurningOff();
    EXPECT_FALSE(QCoro::waitFor(rig.lock.authorizeTurningOff()));
    // Unlocking and turning off share one prompt at a time, so a pending turn-off blocks an unlock
    // too.
    EXPECT_FALSE(QCoro::waitFor(rig.lock.unlock()));
    rig.answer(Outcome::confirmed);
    EXPECT_TRUE(QCoro::waitFor(std::move(first)));
    EXPECT_EQ(rig.check.actions().size(), 1);
}

TEST(LogLock, ALockDuringThePromptSupersedesIt)
{
    Rig rig;
    rig.lock.observe(rig.sessionEvents);
    rig.lock.windowOpened();
    QCoro::Task<bool> unlocking = rig.lock.unlock();
    // The prompt has to be up before the event is posted, or this would test a lock that comes
    // before the check.
    ASSERT_EQ(rig.check.waiting(), 1);

    rig.sessionEvents.post(SessionEvents::sleeping());
    // The owner does confirm, but for a state that the sleep event has since ended. The answer is
    // thrown away and recorded as "superseded"; otherwise the log would be found open after
    // waking.
    rig.answer(Outcome::confirmed);
    EXPECT_FALSE(QCoro::waitFor(std::move(unlocking)));
    EXPECT_FALSE(rig.lock.isUnlocked());
    EXPECT_FALSE(rig.lock.authenticating());
    EXPECT_EQ(rig.events(),
        (QStringList { QStringLiteral("loglock.locked why=") + SessionEvents::sleeping(),
            QStringLiteral("loglock.unlock result=superseded") }));
}

TEST(LogLock, EverySessionEventLocksWithItsName)
{
    for (const QString& name : LogLock::lockNames()) {
        SCOPED_TRACE(name.toStdString());
        Rig rig;
        // Observing the same source twice must not connect it twice, or the event below would be
        // recorded two times.
        rig.lock.observe(rig.sessionEvents);
        rig.lock.observe(rig.sessionEvents);
        rig.lock.windowOpened();
        // Both attempts run: the first returns false, so the second is evaluated. That leaves one
        // failed and one successful event, and the success clears the message of the failure.
        ASSERT_TRUE(rig.unlockWith(Outcome::failed) || rig.unlockWith(Outcome::confirmed));
        ASSERT_EQ(rig.lock.message(), QString());

        rig.sessionEvents.post(QStringLiteral("org.freedesktop.login1.Manager.PrepareForShutdown"));
        EXPECT_TRUE(rig.lock.isUnlocked()) << "not an event that locks";
        rig.sessionEvents.post(name);
        EXPECT_FALSE(rig.lock.isUnlocked());
        EXPECT_EQ(rig.events(),
            (QStringList { QStringLiteral("loglock.unlock result=failed"),
                QStringLiteral("loglock.unlock result=success"),
                QStringLiteral("loglock.locked why=") + name }))
            << "registered once, however often observed";
    }
    // The loop covers whatever lockNames() returns, so the count guards against a name being
    // dropped from it. A new name needs this number changed.
    EXPECT_EQ(LogLock::lockNames().size(), 6);
}

TEST(LogLock, ALockClearsTheMessageAndTheWarning)
{
    Rig rig;
    EXPECT_FALSE(rig.unlockWith(Outcome::failed));
    EXPECT_EQ(rig.lock.message(), unlockFailed);
    // The log is already shut at this point, yet lockNow() still clears the message left by the
    // refusal.
    rig.lock.lockNow(QStringLiteral("test"));
    EXPECT_EQ(rig.lock.message(), QString());

    EXPECT_TRUE(rig.unlockWith(Outcome::impossible));
    EXPECT_EQ(rig.lock.warning(), OwnerAuthenticator::noPassword());
    rig.lock.lockNow(QStringLiteral("test"));
    EXPECT_EQ(rig.lock.warning(), QString());

    EXPECT_FALSE(rig.unlockWith(Outcome::failed));
    // Starting the attempt runs it up to the prompt, so the old message must be gone before the
    // owner has answered.
    QCoro::Task<bool> retry = rig.lock.unlock();
    EXPECT_EQ(rig.lock.message(), QString()) << "a new attempt clears it";
    rig.answer(Outcome::confirmed);
    EXPECT_TRUE(QCoro::waitFor(std::move(retry)));
    EXPECT_EQ(rig.lock.warning(), QString()) << "a successful check clears the warning";
}

TEST(LogLock, TurningTheProtectionOnLocksAndIsRecordedOnce)
{
    Rig rig;
    // A new lock already requires confirmation, so this call and the lockNow() after it find
    // nothing to change and record nothing.
    rig.lock.setRequired(true);
    rig.lock.lockNow(QStringLiteral("turned_on"));
    EXPECT_TRUE(rig.events().isEmpty()) << "already locked";

    rig.lock.setRequired(false);
    EXPECT_TRUE(rig.lock.isUnlocked());
    // Going from off to on shuts the lock and records "turned_on" by itself, with no lockNow()
    // from the caller. The repeated call below is not a change and adds no second event.
    rig.lock.setRequired(true);
    EXPECT_FALSE(rig.lock.isUnlocked());
    rig.lock.setRequired(true);
    EXPECT_EQ(rig.events(), QStringList { QStringLiteral("loglock.locked why=turned_on") });
}

TEST(LogLock, WithoutProtectionALockIsRecordedAndChangesNothing)
{
    Rig rig;
    rig.lock.observe(rig.sessionEvents);
    rig.lock.setRequired(false);
    // The event is written down even though the log stays open, and the unlock that follows
    // succeeds without asking the owner.
    rig.sessionEvents.post(SessionEvents::lockedHint());
    EXPECT_TRUE(rig.lock.isUnlocked());
    EXPECT_TRUE(QCoro::waitFor(rig.lock.unlock()));
    EXPECT_TRUE(rig.check.actions().isEmpty());
    EXPECT_EQ(
        rig.events(), QStringList { QStringLiteral("loglock.locked why=") + SessionEvents::lockedHint() });
}

TEST(LogLock, EventsAfterTheLockIsGoneReachNothing)
{
    Rig rig;
    {
        // This lock writes to the rig's recorder and is destroyed at the end of the block. The
        // rig's own lock observes nothing, so an event in the file could only have come from a
        // connection that outlived this one.
        LogLock gone(
            std::make_unique<FixedAuthenticator>(DeviceAuthResult::success()), rig.clock, rig.recorder);
        gone.observe(rig.sessionEvents);
    }
    rig.sessionEvents.post(SessionEvents::sessionLock());
    EXPECT_TRUE(rig.events().isEmpty());
}

TEST(LogLock, AnUnavailableCheckThatSaysNothingFails)
{
    // An unavailable check normally opens the log with its reason as the warning. With no reason
    // to show, it counts as a failed check, and both the unlock and the turn-off are refused.
    Rig rig(std::make_unique<FixedAuthenticator>(DeviceAuthResult::unavailable(QString())));
    EXPECT_FALSE(QCoro::waitFor(rig.lock.unlock()));
    EXPECT_FALSE(rig.lock.isUnlocked());
    EXPECT_EQ(rig.lock.message(), unlockFailed);
    EXPECT_FALSE(QCoro::waitFor(rig.lock.authorizeTurningOff()));
    EXPECT_EQ(rig.lock.message(), turnOffFailed);
    EXPECT_EQ(rig.events(),
        (QStringList { QStringLiteral("loglock.unlock result=failed"),
            QStringLiteral("loglock.turn_off result=failed") }));
}

TEST(OwnerAuthenticator, SaysWhyNoCheckIsPossibleAndAsksOnlyForKnownReasons)
{
    SimulatedOwnerCheck check;
    OwnerAuthenticator authenticator(check, LogLock::ownerActions());
    EXPECT_EQ(authenticator.unavailableReason(), std::nullopt);
    // The two reasons differ: unavailableReason() says that no check can be made, refusalReason()
    // that the lock therefore stays shut. An account without a password has the first but not the
    // second.
    check.setNoPassword(true);
    EXPECT_EQ(authenticator.unavailableReason(), OwnerAuthenticator::noPassword());
    EXPECT_EQ(authenticator.refusalReason(), std::nullopt) << "the log opens with a warning";
    EXPECT_EQ(QCoro::waitFor(authenticator.authenticate(LogLock::unlockReason())),
        DeviceAuthResult::unavailable(OwnerAuthenticator::noPassword()));

    check.setNoPassword(false);
    // The text has no entry in ownerActions(), so there is no action to ask for and the result is
    // a plain failure. The single action recorded below comes from the earlier call with
    // unlockReason().
    EXPECT_EQ(QCoro::waitFor(authenticator.authenticate(QStringLiteral("open the pod bay doors"))),
        DeviceAuthResult::failed());
    EXPECT_EQ(check.actions(), QStringList { showAction }) << "no prompt for an unknown reason";
}

TEST(OwnerAuthenticator, RootCannotConfirmAndSaysWhy)
{
    // The system lets root through without a prompt: that proves nothing about who sits at the machine,
    // and the lock stays shut even where an account without password would open it.
    Rig rig;
    // Both conditions are set on purpose: running as root has to win over having no password,
    // which on its own would open the log.
    rig.check.setSuperuser(true);
    rig.check.setNoPassword(true);
    EXPECT_EQ(rig.lock.unavailableReason(), OwnerAuthenticator::runsAsRoot());
    EXPECT_EQ(rig.lock.refusalReason(), OwnerAuthenticator::runsAsRoot());
    // Opening the log starts no check that cannot pass.
    rig.lock.windowOpened();
    rig.lock.askIfLocked();
    QCoreApplication::processEvents();
    EXPECT_FALSE(rig.lock.authenticating());
    EXPECT_EQ(rig.lock.message(), QString());
    EXPECT_TRUE(rig.events().isEmpty());
    // A confirmation is queued, so the refusal comes from the lock and not from the answer.
    EXPECT_FALSE(rig.unlockWith(Outcome::confirmed));
    EXPECT_FALSE(rig.lock.isUnlocked());
    EXPECT_FALSE(rig.turnOffWith(Outcome::confirmed));
    EXPECT_TRUE(rig.check.actions().isEmpty()) << "nobody is asked";
}

TEST(LogLockPolicy, ShipsAnActionForEachReasonThatAsksEveryTime)
{
    QFile file(QDir::cleanPath(
        QStringLiteral(LUMIVANE_TEST_DATA_DIR "/../../../packaging/org.lumivane.activity-log.policy")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // Maps each action id to the texts of its allow_ elements, in document order.
    QMap<QString, QStringList> defaults;
    QString action;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The action element starts before the allow_ elements inside it, so the id remembered
        // here is the one they belong to.
        if (xml.name() == QLatin1String("action"))
            action = xml.attributes().value(QStringLiteral("id")).toString();
        else if (xml.name().startsWith(QLatin1String("allow_")))
            defaults[action] << xml.readElementText();
    }
    // A parse error also ends the loop, leaving a map that is only partly filled, so it is ruled
    // out before anything is compared.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();

    const QStringList actions = LogLock::ownerActions().values();
    // Comparing sets catches both directions: an action the lock asks for that the policy lacks,
    // and one in the policy that no reason uses.
    EXPECT_EQ(
        QSet<QString>(actions.begin(), actions.end()), QSet<QString>(defaults.keyBegin(), defaults.keyEnd()));
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        // auth_self asks the user to authenticate for each request. With auth_self_keep polkit
        // would remember the answer for a while, and a later unlock could pass without a prompt.
        EXPECT_EQ(it.value(),
            (QStringList {
                QStringLiteral("auth_self"), QStringLiteral("auth_self"), QStringLiteral("auth_self") }))
            << it.key().toStdString();
    }
}

// The lock on the real backends, against polkit and logind mocks on a private bus.
class LogLockBusTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip or a failed assertion in SetUp() keeps the test body from running, so the tests
        // can rely on the three pointers being set.
        if (const QString missing = PrivateBus::missingTools(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        ASSERT_TRUE(bus.startTemplate(QStringLiteral("polkitd"), polkit)) << bus.error().toStdString();
        ASSERT_TRUE(bus.startTemplate(QStringLiteral("logind"), logind)) << bus.error().toStdString();
        // Gives the logind mock one active session, c1, owned by the user running the tests.
        ASSERT_EQ(bus.mockCall(logind, logindPath, QStringLiteral("AddSession"),
                         { QStringLiteral("c1"), QStringLiteral("seat0"), static_cast<uint>(::getuid()),
                             QStringLiteral("tester"), true })
                      .type(),
            QDBusMessage::ReplyMessage);
        // Answers with session c1 for whichever process id is passed, so the backend's lookup
        // finds the session added above.
        ASSERT_TRUE(bus.addMethod(logind, logindPath, QStringLiteral("org.freedesktop.login1.Manager"),
            QStringLiteral("GetSessionByPID"), QStringLiteral("u"), QStringLiteral("o"),
            QStringLiteral("ret = '%1'").arg(session)));

        // An ordinary account, whoever runs the tests.
        check = std::make_unique<PolkitOwnerCheck>(bus.connection(), 500ms, 2s, 1000);
        // The private bus serves as both connections that the session events take.
        events = std::make_unique<LinuxSessionEvents>(bus.connection(), bus.connection(), 2s);
        lock = std::make_unique<LogLock>(
            std::make_unique<OwnerAuthenticator>(*check, LogLock::ownerActions()), clock, recorder);
        lock->observe(*events);
        // The session lookup is asynchronous. It has to be over before the path can be compared
        // and before a test sends a Lock to that session.
        ASSERT_TRUE(runUntil([&] { return !events->lookingUp(); }));
        ASSERT_EQ(events->sessionPath(), session);
    }

    // Names the action ids the polkit mock will authorise; others are refused. The inner braces
    // make the whole list a single argument of the call.
    void allow(const QStringList& actions)
    {
        bus.mockCall(polkit, QStringLiteral("/org/freedesktop/PolicyKit1/Authority"),
            QStringLiteral("SetAllowed"), { actions });
    }

    QStringList recorded() { return lockEvents(recorder, folder.path()); }

    const QString polkit = QStringLiteral("org.freedesktop.PolicyKit1");
    const QString logind = QStringLiteral("org.freedesktop.login1");
    const QString logindPath = QStringLiteral("/org/freedesktop/login1");
    const QString session = QStringLiteral("/org/freedesktop/login1/session/c1");

    // The bus and the recorder are declared before the backends and the lock, so they are
    // destroyed after the objects that use them. The lock comes last because it works through
    // check and observes events.
    PrivateBus bus;
    QTemporaryDir folder;
    VirtualClock clock;
    FlightRecorder recorder { clock, folder.path() };
    std::unique_ptr<PolkitOwnerCheck> check;
    std::unique_ptr<LinuxSessionEvents> events;
    std::unique_ptr<LogLock> lock;
};

TEST_F(LogLockBusTest, PolkitUnlocksAndLogindLocks)
{
    lock->windowOpened();
    // No action has been allowed yet, so polkit answers with a refusal.
    EXPECT_FALSE(QCoro::waitFor(lock->unlock()));
    EXPECT_EQ(lock->message(), unlockFailed);

    allow({ showAction });
    EXPECT_TRUE(QCoro::waitFor(lock->unlock()));
    EXPECT_FALSE(QCoro::waitFor(lock->authorizeTurningOff())) << "turning off is an action of its own";

    QDBusMessage lockSession = QDBusMessage::createMethodCall(
        logind, session, QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"));
    EXPECT_EQ(bus.connection().call(lockSession).type(), QDBusMessage::ReplyMessage);
    // The signal reaches the lock through the event loop some time after the call has returned, so
    // the state is polled.
    EXPECT_TRUE(runUntil([&] { return !lock->isUnlocked(); }));

    // The permission given above still holds, and the lock has to be open again for the next
    // signal to show an effect.
    EXPECT_TRUE(QCoro::waitFor(lock->unlock()));
    // The arguments are interface, signal name, signature and values. The values are wrapped in a
    // QVariant so that they travel as one nested list, and true means the machine is about to
    // sleep.
    bus.mockCall(logind, logindPath, QStringLiteral("EmitSignal"),
        { QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
            QStringLiteral("b"), QVariant(QVariantList { true }) });
    EXPECT_TRUE(runUntil([&] { return !lock->isUnlocked(); }));

    EXPECT_EQ(recorded(),
        (QStringList { QStringLiteral("loglock.unlock result=failed"),
            QStringLiteral("loglock.unlock result=success"), QStringLiteral("loglock.turn_off result=failed"),
            QStringLiteral("loglock.locked why=") + SessionEvents::sessionLock(),
            QStringLiteral("loglock.unlock result=success"),
            QStringLiteral("loglock.locked why=") + SessionEvents::sleeping() }));
}

TEST_F(LogLockBusTest, WithPolkitSilentTheLogStaysLockedAndWithPolkitGoneItShowsWithWhy)
{
    // Both actions are allowed first, so the failure below can only come from the silence and not
    // from a refusal.
    allow({ showAction, stopAskingAction });
    bus.mockCall(polkit, QStringLiteral("/org/freedesktop/PolicyKit1/Authority"),
        QStringLiteral("SimulateHang"), { true });
    // A prompt may have been up all that time: the check ran and did not confirm.
    EXPECT_FALSE(QCoro::waitFor(lock->unlock()));
    // A polkit that is present but does not answer counts as a failed check, unlike one that has
    // left the bus.
    EXPECT_FALSE(lock->isUnlocked());
    EXPECT_EQ(lock->message(), unlockFailed);

    // Nothing is left that could ask: the log shows, saying why, and turning the lock off needs no answer.
    bus.stopMock(polkit);
    EXPECT_TRUE(QCoro::waitFor(lock->unlock()));
    EXPECT_TRUE(lock->isUnlocked());
    EXPECT_EQ(lock->message(), QString());
    EXPECT_EQ(lock->warning(), OwnerAuthenticator::noAuthority());
    EXPECT_TRUE(QCoro::waitFor(lock->authorizeTurningOff()));
    // The record keeps the two situations apart: "failed" while polkit was silent, "unavailable"
    // once it was gone.
    EXPECT_EQ(recorded(),
        (QStringList { QStringLiteral("loglock.unlock result=failed"),
            QStringLiteral("loglock.unlock result=unavailable"),
            QStringLiteral("loglock.turn_off result=unavailable") }));
}

} // namespace
