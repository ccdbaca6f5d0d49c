/*
 * Checks that LogindSessionGate tells whether the caller's session is in front, and that a
 * KeyHelper relying on it gives up the keyboards when it is not. Each test talks to a mock of
 * logind on a private bus, which the gate finds through DBUS_SYSTEM_BUS_ADDRESS, so the variable
 * must be set before a gate is built. A test adds the session c1, builds the gate, changes the
 * session's properties through the mock and asks the gate again. The helper tests also run
 * KeyHelper on a thread and read its reports from the other end of a socket pair.
 */
#include "KeyHelper/LogindSessionGate.h"

#include "KeyHelper/KeyHelper.h"
#include "Simulated/SimulatedKeyDevices.h"
#include "UniqueFd.h"
#include "common/Login1Names.h"
#include "common/PrivateBus.h"

#include <QDBusMessage>
#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Lumivane;
using namespace Lumivane::KeyHelperProtocol;
using namespace Lumivane::Testing;
using namespace std::chrono_literals;

namespace {

using Lumivane::Testing::logind;
using Lumivane::Testing::logindPath;
using Lumivane::Testing::managerInterface;
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/c1");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");

// What makes a session of the caller's one the helper does not serve, as changes of its properties.
struct NotServed
{
    const char* what;
    QString properties;
};

std::vector<NotServed> notServed()
{
    // One above the caller's own uid is sure to differ from it. No such account has to exist,
    // since the mock only holds the number.
    const QString otherUser = QString::number(::getuid() + 1);
    return {
        // As an SSH or remote desktop session is, which logind calls active.
        { "a session without a seat",
            QStringLiteral("{'Seat': dbus.Struct(('', dbus.ObjectPath('/')), signature='so')}") },
        { "a remote session", QStringLiteral("{'Remote': dbus.Boolean(True)}") },
        { "a session at another seat",
            QStringLiteral(
                "{'Seat': dbus.Struct(('seat1', dbus.ObjectPath('/org/freedesktop/login1/seat/seat1')), "
                "signature='so')}") },
        { "another user's session",
            QStringLiteral(
                "{'User': dbus.Struct((dbus.UInt32(%1), dbus.ObjectPath('/org/freedesktop/login1/user/%1')), "
                "signature='uo')}")
                .arg(otherUser) },
        { "a session not in front", QStringLiteral("{'Active': dbus.Boolean(False)}") },
    };
}

// logind mocked on a private bus that stands for the system bus of this process.
class LogindSessionGateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const QString missing = PrivateBus::missingTools(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8().constData(), 1);
        ASSERT_TRUE(bus.startTemplate(QStringLiteral("logind"), logind)) << bus.error().toStdString();
    }

    // Also runs after a skipped set-up, where the variable was not set yet; unsetting it then does
    // nothing.
    void TearDown() override { ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }

    // Adds session c1 to the mock and makes it the session of whichever process asks. The session
    // must exist before a gate is built, as the gate looks for it on the bus.
    void addSession(uint uid, bool active, const QString& seat = QStringLiteral("seat0"))
    {
        ASSERT_EQ(bus.mockCall(logind, logindPath, QStringLiteral("AddSession"),
                         { QStringLiteral("c1"), seat, uid, QStringLiteral("tester"), active })
                      .type(),
            QDBusMessage::ReplyMessage);
        // The method takes a PID but does not look at it: its Python body returns the path of c1
        // each time, so the test process counts as part of that session without a real login.
        ASSERT_TRUE(bus.addMethod(logind, logindPath, managerInterface, QStringLiteral("GetSessionByPID"),
            QStringLiteral("u"), QStringLiteral("o"), QStringLiteral("ret = '%1'").arg(sessionPath)));
    }

    void setActive(bool active)
    {
        EXPECT_EQ(bus.mockCall(logind, sessionPath, QStringLiteral("UpdateProperties"),
                         { QStringLiteral("org.freedesktop.login1.Session"),
                             QVariantMap { { QStringLiteral("Active"), active } } })
                      .type(),
            QDBusMessage::ReplyMessage);
    }

    // Changes the session's properties and announces it, as logind does; `properties` is a Python dict.
    void changeSession(const QString& properties)
    {
        // The mock is given a method whose Python body sets each property in turn, and the call
        // below runs it. With two arguments to arg(), %1 becomes the interface and %2 the dict, so
        // a dict of {'Active': dbus.Boolean(False)} ends in a single Set of Active.
        ASSERT_TRUE(bus.addMethod(logind, sessionPath, sessionInterface, QStringLiteral("TestChange"), {}, {},
            QStringLiteral("for k, v in %2.items(): self.Set('%1', k, v)")
                .arg(sessionInterface, properties)));
        const QDBusMessage reply = bus.connection().call(QDBusMessage::createMethodCall(
            logind, sessionPath, sessionInterface, QStringLiteral("TestChange")));
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }

    void restartLogind()
    {
        // A new mock knows none of the sessions added to the old one, so addSession() has to
        // follow. This keeps the property changes of one case from reaching the next.
        bus.stopMock(logind);
        ASSERT_TRUE(bus.startTemplate(QStringLiteral("logind"), logind)) << bus.error().toStdString();
    }

    // Waits until the gate says it may have changed, and takes the change.
    static bool changed(SessionGate& gate)
    {
        // Asks before it polls, since the gate may have read the signal already while waiting for
        // some other answer; the socket would then stay quiet and poll would run into its ten
        // seconds. A wakeup that brings no change leads to another round.
        while (!gate.consumeChanges()) {
            pollfd fd { gate.changesFd(), POLLIN, 0 };
            // A gate without a session has -1 as its descriptor. poll ignores negative descriptors
            // and would only sit out the time, so this fails at once.
            if (fd.fd < 0 || TEMP_FAILURE_RETRY(::poll(&fd, 1, 10000)) != 1)
                return false;
        }
        return true;
    }

    PrivateBus bus;
};

TEST_F(LogindSessionGateTest, FollowsItsSessionToTheFrontAndAway)
{
    addSession(::getuid(), true);
    LogindSessionGate gate(::getuid());
    EXPECT_EQ(gate.isActive(), true);
    setActive(false);
    ASSERT_TRUE(changed(gate));
    EXPECT_EQ(gate.isActive(), false);
    setActive(true);
    ASSERT_TRUE(changed(gate));
    EXPECT_EQ(gate.isActive(), true);
}

TEST_F(LogindSessionGateTest, AChangeReadWhileAskingIsStillReported)
{
    addSession(::getuid(), true);
    LogindSessionGate gate(::getuid());
    ASSERT_EQ(gate.isActive(), true);
    // Shows that nothing is pending beforehand, so the change taken further down can only come
    // from setActive().
    ASSERT_FALSE(gate.consumeChanges());
    // The change's signal reaches the gate before the answer to the next question, which reads both.
    setActive(false);
    EXPECT_EQ(gate.isActive(), false);
    // The socket has nothing left to read, yet the change is taken.
    pollfd fd { gate.changesFd(), POLLIN, 0 };
    // A timeout of zero makes poll look once and return 0 when there is nothing to read. A program
    // that waited on the descriptor alone would miss this change, so consumeChanges() has to be
    // asked after isActive() too.
    EXPECT_EQ(::poll(&fd, 1, 0), 0);
    EXPECT_TRUE(gate.consumeChanges());
    EXPECT_FALSE(gate.consumeChanges());
}

TEST_F(LogindSessionGateTest, AnotherUsersSessionIsNone)
{
    addSession(::getuid() + 1, true);
    LogindSessionGate gate(::getuid());
    // No value means there is no session to follow, unlike false, which is a session that is known
    // but not in front. With nothing to follow there is also no descriptor to poll.
    EXPECT_EQ(gate.isActive(), std::nullopt);
    EXPECT_EQ(gate.changesFd(), -1);
}

TEST_F(LogindSessionGateTest, NoSessionForTheProcessIsNone)
{
    ASSERT_TRUE(bus.addMethod(logind, logindPath, managerInterface, QStringLiteral("GetSessionByPID"),
        QStringLiteral("u"), QStringLiteral("o"),
        QStringLiteral("raise dbus.exceptions.DBusException('no session', "
                       "name='org.freedesktop.login1.NoSessionForPID')")));
    LogindSessionGate gate(::getuid());
    EXPECT_EQ(gate.isActive(), std::nullopt);
}

TEST_F(LogindSessionGateTest, ALoginManagerThatGoesSaysNothingIsInFront)
{
    addSession(::getuid(), true);
    LogindSessionGate gate(::getuid());
    ASSERT_EQ(gate.isActive(), true);
    bus.stopMock(logind);
    // The name leaving the bus is a change; asked again, nobody answers.
    EXPECT_NE(gate.isActive(), true);
}

TEST_F(LogindSessionGateTest, TheHelperLetsGoAndEndsWhenItsSessionIsAway)
{
    addSession(::getuid(), true);
    LogindSessionGate gate(::getuid());
    SimulatedKeyDevices devices;
    SimulatedKeyboard& media = devices.addMediaKeys();
    std::array<int, 2> ends {};
    // SOCK_SEQPACKET keeps the bounds of each message, so one recv takes one whole Record and two
    // reports never run together.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()), 0);
    UniqueFd caller(ends[0]);
    const UniqueFd helperEnd(ends[1]);
    KeyHelper helper(devices, gate, helperEnd.get());
    const Record claims = encode(Request(Claims { allKeys, 0 }));
    // Sent before the helper runs, so the claims already wait in the socket when it first reads.
    ASSERT_EQ(::send(caller.get(), claims.data(), claims.size(), MSG_NOSIGNAL), ssize_t(claims.size()));
    std::optional<KeyHelper::Outcome> outcome;
    // The thread writes the outcome and the test reads it only after join(), so the variable needs
    // no lock.
    std::thread running([&] { outcome = helper.run(); });
    const auto nextReport = [&]() -> std::optional<Report> {
        pollfd fd { caller.get(), POLLIN, 0 };
        Record record {};
        // No value stands for ten seconds of silence, a closed connection or a failed read. Each
        // of them then differs from the expected report, so the test fails instead of hanging.
        if (TEMP_FAILURE_RETRY(::poll(&fd, 1, 10000)) != 1
            || TEMP_FAILURE_RETRY(::recv(caller.get(), record.data(), record.size(), 0)) <= 0)
            return std::nullopt;
        return decodeReport(record);
    };
    // The keyboards are grabbed on the helper's reader thread, after it has reported.
    const auto held = [&] {
        for (int polls = 0; polls < 10000 && !media.isHeld(); ++polls)
            std::this_thread::sleep_for(1ms);
        return media.isHeld();
    };

    EXPECT_EQ(nextReport(), Report(State::holding));
    EXPECT_TRUE(held());
    setActive(false);
    EXPECT_EQ(nextReport(), Report(State::refused));
    // It ends with its caller still there; the program starts another one when the session is back.
    running.join();
    EXPECT_EQ(outcome, KeyHelper::Outcome::refused);
    EXPECT_FALSE(media.isHeld());
    // Letting go means more than ending the grab: the device handles must be closed and the sinks
    // destroyed too, while the helper object itself still exists.
    EXPECT_EQ(media.openHandles(), 0);
    EXPECT_EQ(devices.sinksAlive(), 0);
}

TEST_F(LogindSessionGateTest, OnlyALocalSessionOfTheCallerAtTheKeyboardsSeatIsInFront)
{
    for (const auto& c : notServed()) {
        // Each case starts from a session that would be served, active and at seat0, and spoils
        // one property of it. A gate that missed that property would answer true.
        restartLogind();
        addSession(::getuid(), true);
        changeSession(c.properties);
        LogindSessionGate gate(::getuid());
        EXPECT_NE(gate.isActive(), true) << c.what;
    }
    // The caller is the user it was given, whoever the process is now.
    restartLogind();
    addSession(::getuid(), true);
    // The mock's session belongs to this process's user in both lines and only the uid given to
    // the gate differs, so the second answer shows that the gate compares with its argument and
    // not with getuid().
    EXPECT_EQ(LogindSessionGate(::getuid()).isActive(), true);
    EXPECT_EQ(LogindSessionGate(::getuid() + 1).isActive(), std::nullopt);
}

TEST_F(LogindSessionGateTest, TheHelperLetsGoAndEndsWhenItsSessionIsNoLongerServed)
{
    for (const auto& c : notServed()) {
        restartLogind();
        addSession(::getuid(), true);
        // Unlike the test before, the gate is built while the session is still served, so the
        // refusal has to come from a change noticed while the helper runs.
        LogindSessionGate gate(::getuid());
        SimulatedKeyDevices devices;
        SimulatedKeyboard& media = devices.addMediaKeys();
        std::array<int, 2> ends {};
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()), 0);
        UniqueFd caller(ends[0]);
        const UniqueFd helperEnd(ends[1]);
        KeyHelper helper(devices, gate, helperEnd.get());
        const Record claims = encode(Request(Claims { allKeys, 0 }));
        ASSERT_EQ(::send(caller.get(), claims.data(), claims.size(), MSG_NOSIGNAL), ssize_t(claims.size()));
        std::thread running([&] { helper.run(); });
        const auto nextReport = [&]() -> std::optional<Report> {
            pollfd fd { caller.get(), POLLIN, 0 };
            Record record {};
            if (TEMP_FAILURE_RETRY(::poll(&fd, 1, 10000)) != 1
                || TEMP_FAILURE_RETRY(::recv(caller.get(), record.data(), record.size(), 0)) <= 0)
                return std::nullopt;
            return decodeReport(record);
        };

        // Holding is said once the keyboard is held.
        EXPECT_EQ(nextReport(), Report(State::holding)) << c.what;
        // Looked at without waiting, so a holding report sent before the grab would show up here.
        EXPECT_TRUE(media.isHeld()) << c.what;
        changeSession(c.properties);
        EXPECT_EQ(nextReport(), Report(State::refused)) << c.what;
        // It ends with its caller still there.
        running.join();
        EXPECT_FALSE(media.isHeld()) << c.what;
        EXPECT_EQ(media.openHandles(), 0) << c.what;
        EXPECT_EQ(devices.sinksAlive(), 0) << c.what;
    }
}

} // namespace
