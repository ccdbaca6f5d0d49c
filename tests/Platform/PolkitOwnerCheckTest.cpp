/*
 * Checks how the owner of the machine is asked for confirmation through polkit, and how each
 * answer or missing service becomes an outcome. The fixture starts a private bus; a test then puts
 * a mock authority on it, with an accounts service where the password matters, and runs the
 * coroutine to its end with QCoro::waitFor. The Python given to the mock decides the answer, and
 * the calls it recorded show what was asked or that nothing was. The services must be in place
 * before the check runs.
 */
#include "Platform/Linux/PolkitOwnerCheck.h"

#include "common/PrivateBus.h"

#include <QCoroTask>
#include <QDBusArgument>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using namespace Lumivane;
using namespace Lumivane::Testing;
using namespace std::chrono_literals;
using Outcome = OwnerCheck::Outcome;

namespace Lumivane {

// Lets GoogleTest print outcomes by name; it finds this function because it stands in the
// namespace of the type. The value is used as an index, so the names must follow the order of the
// enumerators, and a new enumerator needs a name here or the read goes past the array.
void PrintTo(OwnerCheck::Outcome outcome, std::ostream* out)
{
    constexpr const char* names[] = { "confirmed", "failed", "dismissed", "impossible", "actionMissing",
        "noAgent", "noSystemBus", "noAuthority" };
    *out << names[static_cast<int>(outcome)];
}

} // namespace Lumivane

namespace {

const QString polkit = QStringLiteral("org.freedesktop.PolicyKit1");
const QString authorityPath = QStringLiteral("/org/freedesktop/PolicyKit1/Authority");
const QString authorityInterface = QStringLiteral("org.freedesktop.PolicyKit1.Authority");
const QString accounts = QStringLiteral("org.freedesktop.Accounts");
const QString accountsPath = QStringLiteral("/org/freedesktop/Accounts");
// Also the stem of the policy file's name, which is checked further down.
const QString action = QStringLiteral("org.lumivane.activity-log.show");
// The checks are for an ordinary account, whoever runs the tests.
constexpr uid_t user = 1000;

TEST(PolkitOwnerCheck, ReadsTheStartTimeFromAStatLine)
{
    // The start time is the 22nd field of the line, the 20th after the name in parentheses: in the
    // first row S is number 1 of those and 987654 number 20. The name may itself hold spaces and
    // parentheses, so counting has to begin after the last closing one. Too few fields, a word in
    // that place or no parentheses give no value.
    const struct
    {
        const char* name;
        QByteArray line;
        std::optional<quint64> startTime;
    } cases[] = {
        { "plain", "4242 (lumivane) S 1 4242 4242 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 4 0 987654 1000 200\n",
            987654 },
        { "name with spaces and parentheses",
            "77 (a) b (c) R 1 77 77 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 31337 1000 200", 31337 },
        { "cut short", "77 (lumivane) S 1 77 77 0", std::nullopt },
        { "start time not a number", "77 (x) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 soon 1",
            std::nullopt },
        { "no name", "77 lumivane S 1 2 3", std::nullopt },
        { "empty", "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PolkitOwnerCheck::startTime(c.line), c.startTime) << c.name;
}

class PolkitOwnerCheckTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Without the needed tools the tests are skipped; with them, a bus that does not start is
        // a failure.
        if (const QString missing = PrivateBus::missingTools(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    }

    // A bare authority whose CheckAuthorization runs the given Python.
    void startAuthority(const QString& code)
    {
        // The answer is a structure of two booleans and a map: authorised, challenge, details. In
        // the Python code args[1] is the action id, the second argument. The cancel method does
        // nothing, but it has to exist so that its calls are recorded.
        ASSERT_TRUE(bus.startMock(polkit, authorityPath, authorityInterface)) << bus.error().toStdString();
        ASSERT_TRUE(
            bus.addMethod(polkit, authorityPath, authorityInterface, QStringLiteral("CheckAuthorization"),
                QStringLiteral("(sa{sv})sa{ss}us"), QStringLiteral("(bba{ss})"), code));
        ASSERT_TRUE(bus.addMethod(polkit, authorityPath, authorityInterface,
            QStringLiteral("CancelCheckAuthorization"), QStringLiteral("s"), QString()));
    }

    // AccountsService, with the user's object at the service's own path.
    void startAccounts(const QVariant& passwordMode)
    {
        // FindUserById gives the same path for any id, and the password mode is put on that object
        // under the User interface. The mode goes in with the type it is given, so a test can also
        // offer text.
        ASSERT_TRUE(bus.startMock(accounts, accountsPath, accounts)) << bus.error().toStdString();
        ASSERT_TRUE(bus.addMethod(accounts, accountsPath, accounts, QStringLiteral("FindUserById"),
            QStringLiteral("x"), QStringLiteral("o"), QStringLiteral("ret = '/org/freedesktop/Accounts'")));
        ASSERT_TRUE(bus.addProperty(accounts, accountsPath, QStringLiteral("org.freedesktop.Accounts.User"),
            QStringLiteral("PasswordMode"), passwordMode));
    }

    // Builds a new check for each call, so no state carries over. waitFor keeps the event loop
    // running until the coroutine ends. The fixed user id keeps the refusal of root out of the way
    // when the tests themselves run as root.
    Outcome confirm(std::chrono::milliseconds promptTimeout = 5s)
    {
        PolkitOwnerCheck check(bus.connection(), promptTimeout, 2s, user);
        return QCoro::waitFor(check.confirm(action));
    }

    PrivateBus bus;
};

TEST_F(PolkitOwnerCheckTest, AsksForThisProcessWithThePromptAllowed)
{
    // Authorised, no challenge, no details: the one answer that confirms.
    startAuthority(QStringLiteral("ret = (True, False, {})"));
    EXPECT_EQ(confirm(), Outcome::confirmed);

    const std::vector<QVariantList> calls
        = bus.methodCalls(polkit, authorityPath, QStringLiteral("CheckAuthorization"));
    ASSERT_EQ(calls.size(), 1u);
    const QVariantList& arguments = calls.front();
    ASSERT_EQ(arguments.size(), 5);

    // The subject arrives still marshalled. Its members have to be read in the order of the
    // signature, the kind first and then the map of details, between beginStructure and
    // endStructure.
    const QDBusArgument subject = arguments.at(0).value<QDBusArgument>();
    QString kind;
    QVariantMap details;
    subject.beginStructure();
    subject >> kind >> details;
    subject.endStructure();
    // A process keeps its start time for life, so reading the file after the call gives the value
    // that was sent with it.
    QFile stat(QStringLiteral("/proc/self/stat"));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    EXPECT_EQ(kind, QStringLiteral("unix-process"));
    EXPECT_EQ(details.value(QStringLiteral("pid")), QVariant::fromValue(static_cast<quint32>(::getpid())));
    EXPECT_EQ(details.value(QStringLiteral("start-time")),
        QVariant::fromValue(*PolkitOwnerCheck::startTime(stat.readAll())));
    // The id handed to the constructor, 1000, and not the one the test process really runs under.
    EXPECT_EQ(details.value(QStringLiteral("uid")), QVariant::fromValue(static_cast<qint32>(user)));

    EXPECT_EQ(arguments.at(1).toString(), action);
    EXPECT_EQ(arguments.at(3), QVariant::fromValue(1u)) << "the agent may prompt";
    EXPECT_FALSE(arguments.at(4).toString().isEmpty()) << "a cancellation id";
}

TEST_F(PolkitOwnerCheckTest, OnlyAPlainAuthorisationConfirms)
{
    // Only authorised without a challenge confirms. A challenge with no authorisation means no
    // agent, even if the details also say dismissed, while both flags together contradict each
    // other and fail. The last row has no list of actions to consult, so the error stays a plain
    // failure.
    const struct
    {
        const char* name;
        QString code;
        Outcome outcome;
    } cases[] = {
        { "authorised", QStringLiteral("ret = (True, False, {})"), Outcome::confirmed },
        { "dismissed", QStringLiteral("ret = (False, False, {'polkit.dismissed': 'true'})"),
            Outcome::dismissed },
        { "wrong password", QStringLiteral("ret = (False, False, {})"), Outcome::failed },
        { "no agent", QStringLiteral("ret = (False, True, {})"), Outcome::noAgent },
        { "no agent, said dismissed", QStringLiteral("ret = (False, True, {'polkit.dismissed': 'true'})"),
            Outcome::noAgent },
        { "authorised and a challenge", QStringLiteral("ret = (True, True, {})"), Outcome::failed },
        { "action not installed, and no list of actions",
            QStringLiteral("raise dbus.exceptions.DBusException('Action %s is not registered' % args[1], "
                           "name='org.freedesktop.PolicyKit1.Error.Failed')"),
            Outcome::failed },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAuthority(c.code);
        EXPECT_EQ(confirm(), c.outcome);
        // Takes the authority off the bus; the next round starts one with different code under the
        // same name.
        bus.stopMock(polkit);
    }
}

TEST_F(PolkitOwnerCheckTest, AnActionPolkitDoesNotListIsMissing)
{
    // The error carries polkit's general Failed name, so it does not by itself prove that the
    // action is missing. The list of actions has to settle that.
    const QString refuse
        = QStringLiteral("raise dbus.exceptions.DBusException('Action %s is not registered' % args[1], "
                         "name='org.freedesktop.PolicyKit1.Error.Failed')");
    // One entry of the list as its signature a(ssssssuuua{ss}) wants it: six strings, three
    // unsigned numbers and a map.
    const QString other = QStringLiteral("('org.other.do', 'Do', 'Do it', 'Other', '', '', 2, 2, 2, {})");
    const QString ours
        = QStringLiteral("('%1', 'Show', 'Show it', 'Lumivane', '', '', 2, 2, 2, {})").arg(action);
    // The action is missing only when a list was received and lacks it. In the last row ours comes
    // second, so the search must go past the first entry, and finding it turns the outcome back
    // into a failure.
    const struct
    {
        const char* name;
        QString list;
        Outcome outcome;
    } cases[] = {
        { "not listed", QStringLiteral("ret = [%1]").arg(other), Outcome::actionMissing },
        { "nothing listed", QStringLiteral("ret = []"), Outcome::actionMissing },
        { "listed, and still an error", QStringLiteral("ret = [%1, %2]").arg(other, ours), Outcome::failed },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAuthority(refuse);
        ASSERT_TRUE(
            bus.addMethod(polkit, authorityPath, authorityInterface, QStringLiteral("EnumerateActions"),
                QStringLiteral("s"), QStringLiteral("a(ssssssuuua{ss})"), c.list));
        EXPECT_EQ(confirm(), c.outcome);
        bus.stopMock(polkit);
    }
    // A plain refusal does not look the action up.
    startAuthority(QStringLiteral("ret = (False, False, {})"));
    // An empty list is offered on purpose: if it were consulted, the outcome would be
    // actionMissing and the call would be on record.
    ASSERT_TRUE(bus.addMethod(polkit, authorityPath, authorityInterface, QStringLiteral("EnumerateActions"),
        QStringLiteral("s"), QStringLiteral("a(ssssssuuua{ss})"), QStringLiteral("ret = []")));
    EXPECT_EQ(confirm(), Outcome::failed);
    EXPECT_TRUE(bus.methodCalls(polkit, authorityPath, QStringLiteral("EnumerateActions")).empty());
}

TEST(PolkitOwnerCheck, NamesAPolicyFileToInstall)
{
    // The path is worked out without any bus, so a disconnected check is enough. It must be
    // absolute and end in the action's id plus ".policy".
    const QString file
        = PolkitOwnerCheck(QDBusConnection(QStringLiteral("lumivane-no-bus")), 1s, 1s, user).actionsFile();
    EXPECT_TRUE(file.endsWith(QStringLiteral("/org.lumivane.activity-log.policy"))) << file.toStdString();
    EXPECT_TRUE(file.startsWith(u'/')) << file.toStdString();
}

TEST_F(PolkitOwnerCheckTest, AnAnswerOfAnotherShapeFails)
{
    ASSERT_TRUE(bus.startMock(polkit, authorityPath, authorityInterface)) << bus.error().toStdString();
    // A bare True instead of the structure: the value alone must not be taken as a confirmation.
    ASSERT_TRUE(bus.addMethod(polkit, authorityPath, authorityInterface, QStringLiteral("CheckAuthorization"),
        QStringLiteral("(sa{sv})sa{ss}us"), QStringLiteral("b"), QStringLiteral("ret = True")));
    EXPECT_EQ(confirm(), Outcome::failed);
}

TEST_F(PolkitOwnerCheckTest, WhenNobodyCouldBeAskedItSaysWhyInsteadOfFailing)
{
    const QString notRegistered
        = QStringLiteral("raise dbus.exceptions.DBusException('Action %s is not registered' % args[1], "
                         "name='org.freedesktop.PolicyKit1.Error.Failed')");
    // The rows go from nothing available to an owner who was really asked. Each missing piece has
    // its own outcome, and only the last row, a refusal, counts as failed.
    const struct
    {
        const char* name;
        bool connected;
        // The authority's answer to CheckAuthorization; none for no authority at all.
        std::optional<QString> answer;
        Outcome outcome;
    } cases[] = {
        { "no system bus", false, std::nullopt, Outcome::noSystemBus },
        { "a system bus without polkit", true, std::nullopt, Outcome::noAuthority },
        { "polkit without the actions", true, notRegistered, Outcome::actionMissing },
        // polkit answers a challenge it found no agent to put to, as it would have put it.
        { "the actions but no authentication agent", true, QStringLiteral("ret = (False, True, {})"),
            Outcome::noAgent },
        { "the owner was asked and refused", true, QStringLiteral("ret = (False, False, {})"),
            Outcome::failed },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A row without an answer leaves the bus without polkit. The others get an empty list of
        // actions, which matters only to the row whose answer is an error.
        if (c.answer) {
            startAuthority(*c.answer);
            ASSERT_TRUE(
                bus.addMethod(polkit, authorityPath, authorityInterface, QStringLiteral("EnumerateActions"),
                    QStringLiteral("s"), QStringLiteral("a(ssssssuuua{ss})"), QStringLiteral("ret = []")));
        }
        PolkitOwnerCheck check(
            c.connected ? bus.connection() : QDBusConnection(QStringLiteral("lumivane-no-bus")), 5s, 2s,
            user);
        EXPECT_EQ(QCoro::waitFor(check.confirm(action)), c.outcome);
        // No row has an accounts service, and not knowing the password mode must not be taken for
        // having no password.
        EXPECT_FALSE(check.ownerHasNoPassword());
        if (c.answer)
            bus.stopMock(polkit);
    }
}

// The polkitd template refuses whatever it has not been told to allow, so the same request first
// fails and then, once the action is on its list, succeeds.
TEST_F(PolkitOwnerCheckTest, TheTemplateAuthorityAllowsOnlyWhatItWasTold)
{
    ASSERT_TRUE(bus.startTemplate(QStringLiteral("polkitd"), polkit)) << bus.error().toStdString();
    EXPECT_EQ(confirm(), Outcome::failed);
    bus.mockCall(polkit, authorityPath, QStringLiteral("SetAllowed"), { QStringList { action } });
    EXPECT_EQ(confirm(), Outcome::confirmed);
}

TEST_F(PolkitOwnerCheckTest, APromptWithoutAnswerTimesOutWithoutBlockingTheEventLoop)
{
    ASSERT_TRUE(bus.startTemplate(QStringLiteral("polkitd"), polkit)) << bus.error().toStdString();
    // The action is allowed, so an answer would confirm it. The failure expected below can then
    // only come from the 300 ms running out.
    bus.mockCall(polkit, authorityPath, QStringLiteral("SetAllowed"), { QStringList { action } });
    bus.mockCall(polkit, authorityPath, QStringLiteral("SimulateHang"), { true });

    PolkitOwnerCheck check(bus.connection(), 300ms, 2s, user);
    bool finished = false;
    bool tickedWhileWaiting = false;
    // Fires once the event loop runs. If the wait blocked the loop, this could run only after the
    // coroutine had finished, and the flag would stay false.
    QTimer::singleShot(0, [&] { tickedWhileWaiting = !finished; });
    // The coroutine uses the lambda's captures after it is resumed. The lambda is a temporary, but
    // it lives until the end of this full expression, which includes the wait.
    const Outcome outcome = QCoro::waitFor([&]() -> QCoro::Task<Outcome> {
        const Outcome result = co_await check.confirm(action);
        finished = true;
        co_return result;
    }());
    EXPECT_EQ(outcome, Outcome::failed);
    EXPECT_TRUE(tickedWhileWaiting);
}

TEST_F(PolkitOwnerCheckTest, ATimedOutPromptIsTakenAway)
{
    // The mock would say yes after one second, but the prompt may last only 200 ms; the late yes
    // must not count.
    startAuthority(QStringLiteral("time.sleep(1); ret = (True, False, {})"));
    EXPECT_EQ(confirm(200ms), Outcome::failed);

    const std::vector<QVariantList> checks
        = bus.methodCalls(polkit, authorityPath, QStringLiteral("CheckAuthorization"));
    const std::vector<QVariantList> cancels
        = bus.methodCalls(polkit, authorityPath, QStringLiteral("CancelCheckAuthorization"));
    ASSERT_EQ(checks.size(), 1u);
    ASSERT_EQ(cancels.size(), 1u);
    // The cancellation has to carry the id that was the fifth argument of the check, since the id
    // is how polkit knows which request to end.
    EXPECT_EQ(cancels.front().value(0).toString(), checks.front().value(4).toString());
}

TEST_F(PolkitOwnerCheckTest, AnAccountWithoutPasswordCannotBeAsked)
{
    // Only the number 2 means no password. An account whose password is to be set at the next
    // login can still be asked, and the text "2" is ignored because of its type.
    const struct
    {
        const char* name;
        QVariant passwordMode;
        bool noPassword;
    } cases[] = {
        { "no password", QVariant(2), true },
        { "regular", QVariant(0), false },
        { "set at next login", QVariant(1), false },
        { "mode as text", QVariant(QStringLiteral("2")), false },
    };
    // Started once for all rows, so its record of calls adds up over the loop; only the accounts
    // service is replaced in each round.
    startAuthority(QStringLiteral("ret = (True, False, {})"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAccounts(c.passwordMode);
        PolkitOwnerCheck check(bus.connection(), 5s, 2s, user);
        EXPECT_EQ(check.ownerHasNoPassword(), c.noPassword);
        // The authority would say yes each time, so impossible shows that the account was looked
        // at first.
        EXPECT_EQ(
            QCoro::waitFor(check.confirm(action)), c.noPassword ? Outcome::impossible : Outcome::confirmed);
        bus.stopMock(accounts);
    }
    // Four rows, of which one is stopped before the prompt, leave three calls.
    EXPECT_EQ(bus.methodCalls(polkit, authorityPath, QStringLiteral("CheckAuthorization")).size(), 3u)
        << "no prompt for an account without password";
}

TEST_F(PolkitOwnerCheckTest, RootIsNeverTakenAsTheOwner)
{
    // polkit authorises root at once, without a prompt: nobody at the machine would have been asked.
    startAuthority(QStringLiteral("ret = (True, False, {})"));
    // User id 0 is given explicitly, so the test does not have to run as root. The authority is
    // ready to say yes, and still the result is a failure with no call made.
    PolkitOwnerCheck check(bus.connection(), 5s, 2s, 0);
    EXPECT_TRUE(check.runsAsSuperuser());
    EXPECT_EQ(QCoro::waitFor(check.confirm(action)), Outcome::failed);
    EXPECT_TRUE(bus.methodCalls(polkit, authorityPath, QStringLiteral("CheckAuthorization")).empty());
    EXPECT_FALSE(PolkitOwnerCheck(bus.connection(), 5s, 2s, user).runsAsSuperuser());
}

TEST_F(PolkitOwnerCheckTest, WithoutAccountsServiceTheAccountCountsAsHavingAPassword)
{
    // A refusal is used here because its outcome, failed, shows that the authority was reached.
    // Had the account been taken as one without a password, the outcome would be impossible.
    startAuthority(QStringLiteral("ret = (False, False, {})"));
    PolkitOwnerCheck check(bus.connection(), 5s, 2s, user);
    EXPECT_FALSE(check.ownerHasNoPassword());
    EXPECT_EQ(QCoro::waitFor(check.confirm(action)), Outcome::failed);
}

} // namespace
