/*
 * Checks which desktop events are reported as sleep, lock, inactivity or screen saver start, with
 * mock logind and screen saver services on a private bus. A test first starts its mocks, then
 * calls watch, which creates the object under test, records its events in the shared list and
 * waits for the session look-up to end. Only then does the test send signals or change properties
 * and compare the list with what it expects. The mocks have to be set up before watch, because the
 * look-up begins as soon as the object is created.
 */
#include "Platform/Linux/LinuxSessionEvents.h"

#include "common/Login1Names.h"
#include "common/PrivateBus.h"
#include "common/RunUntil.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace Lumivane;
using namespace Lumivane::Testing;
using namespace std::chrono_literals;

namespace {

using Lumivane::Testing::logind;
using Lumivane::Testing::logindPath;
using Lumivane::Testing::managerInterface;
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
// For both screen savers the same text serves as bus name and as interface name, which is why
// these constants appear twice in some calls below.
const QString gnomeSaver = QStringLiteral("org.gnome.ScreenSaver");
const QString gnomeSaverPath = QStringLiteral("/org/gnome/ScreenSaver");
const QString saver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString saverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// The id is appended as it is, so "c1" gives /org/freedesktop/login1/session/c1. Only ids without
// characters that an object path must escape can be used here.
QString sessionPath(const QString& id)
{
    return QStringLiteral("/org/freedesktop/login1/session/") + id;
}

class LinuxSessionEventsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A machine without the tools skips the tests; a bus that does not start although they are
        // there fails them.
        if (const QString missing = PrivateBus::missingTools(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    }

    // logind with our session "c1" (and any others), found by our process id unless told otherwise.
    void startLogind(const QStringList& sessions = { QStringLiteral("c1") }, bool byProcess = true)
    {
        ASSERT_TRUE(bus.startTemplate(QStringLiteral("logind"), logind)) << bus.error().toStdString();
        // The sessions belong to the user who runs the tests and start out active, the last
        // argument. A test that needs an inactive session has to change that itself.
        for (const QString& id : sessions) {
            ASSERT_EQ(bus.mockCall(logind, logindPath, QStringLiteral("AddSession"),
                             { id, QStringLiteral("seat0"), static_cast<uint>(::getuid()),
                                 QStringLiteral("tester"), true })
                          .type(),
                QDBusMessage::ReplyMessage);
        }
        // The template's own GetUser cannot make a path of the number.
        ASSERT_TRUE(bus.addMethod(logind, logindPath, managerInterface, QStringLiteral("GetUser"),
            QStringLiteral("u"), QStringLiteral("o"),
            QStringLiteral("ret = '/org/freedesktop/login1/user/%d' % args[0]")));
        // The answer is the first session for whatever process id is asked about, so the order of
        // the list decides which session is ours. With byProcess false no answer is added here,
        // and the caller can supply its own or leave the look-up to the user's display session.
        if (byProcess) {
            ASSERT_TRUE(bus.addMethod(logind, logindPath, managerInterface, QStringLiteral("GetSessionByPID"),
                QStringLiteral("u"), QStringLiteral("o"),
                QStringLiteral("ret = '%1'").arg(sessionPath(sessions.constFirst()))));
        }
    }

    // The private bus is passed for both connections, so one set of mocks serves them. The handler
    // is connected before the event loop runs, so nothing reported during the look-up is missed.
    // It writes to the fixture, which outlives the returned object as long as the test keeps that
    // in a local variable.
    std::unique_ptr<LinuxSessionEvents> watch(std::chrono::milliseconds timeout = 2s)
    {
        auto events = std::make_unique<LinuxSessionEvents>(bus.connection(), bus.connection(), timeout);
        QObject::connect(
            events.get(), &SessionEvents::occurred, [this](const QString& name) { seen << name; });
        // Checked before the event loop has had a chance to run: a look-up that blocked in the
        // constructor would already be over.
        EXPECT_TRUE(events->lookingUp()) << "the look-up never holds up the caller";
        EXPECT_TRUE(runUntil([&] { return !events->lookingUp(); }));
        return events;
    }

    // The reply only confirms that the mock has sent the signal. The handler runs later, from the
    // event loop, so callers wait with seenAfter or runUntil before they compare.
    void emitSignal(const QString& service, const QString& path, const QString& interface,
        const QString& name, const QString& signature, const QVariantList& arguments)
    {
        EXPECT_EQ(bus.mockCall(service, path, QStringLiteral("EmitSignal"),
                         { interface, name, signature, QVariant(arguments) })
                      .type(),
            QDBusMessage::ReplyMessage);
    }

    // Calls the method on the session object as any client of logind would, and leaves it to the
    // template to send the matching signal or property change.
    void callSession(const QString& id, const QString& method, const QVariantList& arguments = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(logind, sessionPath(id), sessionInterface, method);
        call.setArguments(arguments);
        EXPECT_EQ(bus.connection().call(call).type(), QDBusMessage::ReplyMessage);
    }

    // Sets the values in the mock and announces them with PropertiesChanged. The values keep the
    // type they are given, which lets a test send a wrong one.
    void updateSession(const QString& id, const QVariantMap& properties)
    {
        EXPECT_EQ(bus.mockCall(logind, sessionPath(id), QStringLiteral("UpdateProperties"),
                         { sessionInterface, properties })
                      .type(),
            QDBusMessage::ReplyMessage);
    }

    // Waits until `expected` have been seen; what has been seen.
    QStringList seenAfter(const QStringList& expected)
    {
        // Waits for a number of events, not for particular ones, and ignores a timeout: the
        // caller's comparison then shows what was missing or came instead.
        runUntil([&] { return seen.size() >= expected.size(); });
        return seen;
    }

    PrivateBus bus;
    // Grows over the whole test and is never cleared, so the expected list has to grow with it and
    // an unwanted earlier event also breaks later comparisons.
    QStringList seen;
};

TEST_F(LinuxSessionEventsTest, ReportsSleepAndTheLockingOfOurSession)
{
    startLogind();
    const std::unique_ptr<LinuxSessionEvents> events = watch();
    EXPECT_EQ(events->sessionPath(), sessionPath(QStringLiteral("c1")));

    int woke = 0;
    QObject::connect(events.get(), &SessionEvents::woke, [&] { ++woke; });
    QStringList expected;
    // False is the signal for waking up. It goes first, and the bus keeps the order of one sender,
    // so it has been handled by the time the sleep event is seen.
    emitSignal(logind, logindPath, managerInterface, QStringLiteral("PrepareForSleep"), QStringLiteral("b"),
        { false });
    emitSignal(logind, logindPath, managerInterface, QStringLiteral("PrepareForSleep"), QStringLiteral("b"),
        { true });
    expected << SessionEvents::sleeping();
    EXPECT_EQ(seenAfter(expected), expected) << "waking up is no event";
    EXPECT_EQ(woke, 1);

    callSession(QStringLiteral("c1"), QStringLiteral("Lock"));
    expected << SessionEvents::sessionLock();
    EXPECT_EQ(seenAfter(expected), expected);

    // The false hint must add nothing. If it did, the list would be one entry too long or in the
    // wrong order at this comparison or the next.
    callSession(QStringLiteral("c1"), QStringLiteral("SetLockedHint"), { false });
    callSession(QStringLiteral("c1"), QStringLiteral("SetLockedHint"), { true });
    expected << SessionEvents::lockedHint();
    EXPECT_EQ(seenAfter(expected), expected);

    // Becoming active is no event here; only the change to inactive adds an entry.
    updateSession(QStringLiteral("c1"), { { QStringLiteral("Active"), true } });
    updateSession(QStringLiteral("c1"), { { QStringLiteral("Active"), false } });
    expected << SessionEvents::sessionInactive();
    EXPECT_EQ(seenAfter(expected), expected);
}

TEST_F(LinuxSessionEventsTest, ReportsEitherScreenSaverStarting)
{
    ASSERT_TRUE(bus.startTemplate(QStringLiteral("gnome_screensaver"), gnomeSaver))
        << bus.error().toStdString();
    ASSERT_TRUE(bus.startMock(saver, saverPath, saver)) << bus.error().toStdString();
    const std::unique_ptr<LinuxSessionEvents> events = watch();
    EXPECT_TRUE(events->sessionPath().isEmpty()) << "no logind";

    QStringList expected;
    // Two calls but one expected entry: the saver ending is not reported. The other saver below is
    // sent the two values in the opposite order.
    for (bool active : { true, false }) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            gnomeSaver, gnomeSaverPath, gnomeSaver, QStringLiteral("SetActive"));
        call << active;
        EXPECT_EQ(bus.connection().call(call).type(), QDBusMessage::ReplyMessage);
    }
    expected << SessionEvents::gnomeScreenSaver();
    EXPECT_EQ(seenAfter(expected), expected);

    emitSignal(saver, saverPath, saver, QStringLiteral("ActiveChanged"), QStringLiteral("b"), { false });
    emitSignal(saver, saverPath, saver, QStringLiteral("ActiveChanged"), QStringLiteral("b"), { true });
    expected << SessionEvents::screenSaver();
    EXPECT_EQ(seenAfter(expected), expected);
}

TEST_F(LinuxSessionEventsTest, IgnoresSignalsOfAnotherShapeAndOtherSessions)
{
    // The process is matched to c1, the first in the list, so c2 is a stranger although it belongs
    // to the same user.
    startLogind({ QStringLiteral("c1"), QStringLiteral("c2") });
    ASSERT_TRUE(bus.startMock(saver, saverPath, saver)) << bus.error().toStdString();
    const std::unique_ptr<LinuxSessionEvents> events = watch();

    // Each mock's garbage comes before a real event of the same mock, so it has arrived by then.
    QStringList expected;
    // Converted to a bool, the text "yes" and the number 1 would both be true and look like going
    // to sleep. Only a real boolean may count.
    emitSignal(logind, logindPath, managerInterface, QStringLiteral("PrepareForSleep"), QStringLiteral("s"),
        { QStringLiteral("yes") });
    emitSignal(
        logind, logindPath, managerInterface, QStringLiteral("PrepareForSleep"), QStringLiteral("i"), { 1 });
    // The same trap for properties: the text "true" would read as locked, and the number 0 as
    // inactive.
    updateSession(QStringLiteral("c1"), { { QStringLiteral("LockedHint"), QStringLiteral("true") } });
    updateSession(QStringLiteral("c1"), { { QStringLiteral("Active"), 0 } });
    // Real lock events, but of the other session. The Lock of c1 after them is the one that may be
    // reported.
    callSession(QStringLiteral("c2"), QStringLiteral("Lock"));
    callSession(QStringLiteral("c2"), QStringLiteral("SetLockedHint"), { true });
    callSession(QStringLiteral("c1"), QStringLiteral("Lock"));
    expected << SessionEvents::sessionLock();
    EXPECT_EQ(seenAfter(expected), expected);

    emitSignal(saver, saverPath, saver, QStringLiteral("ActiveChanged"), QStringLiteral("s"),
        { QStringLiteral("on") });
    emitSignal(saver, saverPath, saver, QStringLiteral("ActiveChanged"), QStringLiteral("b"), { true });
    // The list still starts with the single lock from above, so a lock of c2 that was let through
    // would show here as a surplus entry.
    expected << SessionEvents::screenSaver();
    EXPECT_EQ(seenAfter(expected), expected);
}

TEST_F(LinuxSessionEventsTest, WithoutASessionOfItsOwnTheProcessFollowsTheUsersDisplaySession)
{
    startLogind({ QStringLiteral("c1"), QStringLiteral("c2") }, false);
    // The template's own GetUser cannot make a path of the number.
    ASSERT_TRUE(
        bus.addMethod(logind, logindPath, managerInterface, QStringLiteral("GetUser"), QStringLiteral("u"),
            QStringLiteral("o"), QStringLiteral("ret = '/org/freedesktop/login1/user/%d' % args[0]")));
    // The user's Display property is a (so) pair; set it from inside the mock.
    const QString user = QStringLiteral("/org/freedesktop/login1/user/%1").arg(::getuid());
    // The code runs in the mock, where "objects" maps each path to its mock object. The explicit
    // signature makes the pair a string and an object path. An interface of its own keeps this
    // helper apart from logind's methods.
    ASSERT_TRUE(bus.addMethod(logind, logindPath, QStringLiteral("org.lumivane.Test"),
        QStringLiteral("ShowC2"), QString(), QString(),
        QStringLiteral("objects['%1'].Set('org.freedesktop.login1.User', 'Display', "
                       "dbus.Struct(('c2', dbus.ObjectPath('%2')), signature='so'))")
            .arg(user, sessionPath(QStringLiteral("c2")))));
    const QDBusMessage shown = bus.connection().call(QDBusMessage::createMethodCall(
        logind, logindPath, QStringLiteral("org.lumivane.Test"), QStringLiteral("ShowC2")));
    EXPECT_EQ(shown.type(), QDBusMessage::ReplyMessage) << shown.errorMessage().toStdString();

    const std::unique_ptr<LinuxSessionEvents> events = watch();
    EXPECT_EQ(events->sessionPath(), sessionPath(QStringLiteral("c2")));
    // c1 is locked first. Were it followed instead of c2, or as well, the two locks would give the
    // wrong session or one entry too many.
    callSession(QStringLiteral("c1"), QStringLiteral("Lock"));
    callSession(QStringLiteral("c2"), QStringLiteral("Lock"));
    const QStringList expected { SessionEvents::sessionLock() };
    EXPECT_EQ(seenAfter(expected), expected);
}

TEST_F(LinuxSessionEventsTest, ALookUpThatGetsNoUsableAnswerEndsWithoutASession)
{
    // The first row returns a plain string where an object path is due, the second a D-Bus error,
    // and the third sleeps for two seconds, ten times the limit of 200 ms given to watch.
    const struct
    {
        const char* name;
        QString outSignature;
        QString code;
    } cases[] = {
        { "a text for a path", QStringLiteral("s"), QStringLiteral("ret = 'c1'") },
        { "an error", QStringLiteral("o"),
            QStringLiteral(
                "raise dbus.exceptions.DBusException('no', name='org.freedesktop.login1.NoSessionForPID')") },
        { "no answer in time", QStringLiteral("o"), QStringLiteral("time.sleep(2); ret = '/'") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The user's Display stays "/": no graphical session to fall back on.
        startLogind({ QStringLiteral("c1") }, false);
        ASSERT_TRUE(bus.addMethod(logind, logindPath, managerInterface, QStringLiteral("GetSessionByPID"),
            QStringLiteral("u"), c.outSignature, c.code));
        const std::unique_ptr<LinuxSessionEvents> events = watch(200ms);
        EXPECT_TRUE(events->sessionPath().isEmpty());
        // Releases the bus name, so that the next round can start a fresh logind with another
        // answer.
        bus.stopMock(logind);
    }

    // After the last round there is no logind on the bus at all, and the look-up still has to come
    // to an end.
    const std::unique_ptr<LinuxSessionEvents> withoutLogind = watch(200ms);
    EXPECT_TRUE(withoutLogind->sessionPath().isEmpty());
}

TEST_F(LinuxSessionEventsTest, FollowsWhetherOurSessionIsTheSeatsActiveOne)
{
    startLogind({ QStringLiteral("c1"), QStringLiteral("c2") });
    // Set before watch and to the opposite of the default: without a known session the answer is
    // true, so false can only come from reading the property.
    updateSession(QStringLiteral("c1"), { { QStringLiteral("Active"), false } });
    const std::unique_ptr<LinuxSessionEvents> events = watch();
    EXPECT_FALSE(events->isSessionActive()) << "read when the session is found";

    QList<bool> changes;
    QObject::connect(
        events.get(), &SessionEvents::sessionActiveChanged, [&](bool active) { changes << active; });
    // Another session becoming active is not our change. If it were counted, the list would no
    // longer be true, false at the end.
    updateSession(QStringLiteral("c2"), { { QStringLiteral("Active"), true } });
    updateSession(QStringLiteral("c1"), { { QStringLiteral("Active"), true } });
    EXPECT_TRUE(runUntil([&] { return changes.size() == 1; }));
    EXPECT_TRUE(events->isSessionActive());
    updateSession(QStringLiteral("c1"), { { QStringLiteral("Active"), false } });
    EXPECT_TRUE(runUntil([&] { return changes.size() == 2; }));
    EXPECT_EQ(changes, (QList<bool> { true, false }));
    EXPECT_FALSE(events->isSessionActive());

    // Without logind nothing says the session is not in front.
    bus.stopMock(logind);
    EXPECT_TRUE(watch()->isSessionActive());
}

} // namespace
