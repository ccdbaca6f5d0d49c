#include "KeyHelper/LogindSessionGate.h"

#include "common/PrivateBus.h"

#include <QDBusMessage>
#include <cstdlib>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

using namespace Lumivane;
using namespace Lumivane::Testing;

namespace {

const QString logind = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/c1");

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

    void TearDown() override { ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }

    void addSession(uint uid, bool active)
    {
        ASSERT_EQ(
            bus.mockCall(logind, logindPath, QStringLiteral("AddSession"),
                   { QStringLiteral("c1"), QStringLiteral("seat0"), uid, QStringLiteral("tester"), active })
                .type(),
            QDBusMessage::ReplyMessage);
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

    // Waits until the gate says it may have changed, and takes the change.
    static bool changed(SessionGate& gate)
    {
        pollfd fd { gate.changesFd(), POLLIN, 0 };
        if (fd.fd < 0 || ::poll(&fd, 1, 10000) != 1)
            return false;
        gate.consumeChanges();
        return true;
    }

    PrivateBus bus;
};

TEST_F(LogindSessionGateTest, FollowsItsSessionToTheFrontAndAway)
{
    addSession(::getuid(), true);
    LogindSessionGate gate;
    EXPECT_EQ(gate.isActive(), true);
    setActive(false);
    ASSERT_TRUE(changed(gate));
    EXPECT_EQ(gate.isActive(), false);
    setActive(true);
    ASSERT_TRUE(changed(gate));
    EXPECT_EQ(gate.isActive(), true);
}

TEST_F(LogindSessionGateTest, AnotherUsersSessionIsNone)
{
    addSession(::getuid() + 1, true);
    LogindSessionGate gate;
    EXPECT_EQ(gate.isActive(), std::nullopt);
    EXPECT_EQ(gate.changesFd(), -1);
}

TEST_F(LogindSessionGateTest, NoSessionForTheProcessIsNone)
{
    ASSERT_TRUE(bus.addMethod(logind, logindPath, managerInterface, QStringLiteral("GetSessionByPID"),
        QStringLiteral("u"), QStringLiteral("o"),
        QStringLiteral("raise dbus.exceptions.DBusException('no session', "
                       "name='org.freedesktop.login1.NoSessionForPID')")));
    LogindSessionGate gate;
    EXPECT_EQ(gate.isActive(), std::nullopt);
}

TEST_F(LogindSessionGateTest, ALoginManagerThatGoesSaysNothingIsInFront)
{
    addSession(::getuid(), true);
    LogindSessionGate gate;
    ASSERT_EQ(gate.isActive(), true);
    bus.stopMock(logind);
    // The name leaving the bus is a change; asked again, nobody answers.
    EXPECT_NE(gate.isActive(), true);
}

} // namespace
