#include "KeyHelper/HelperIdentity.h"

#include "KeyHelper/StartIds.h"

#include <csignal>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <string_view>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Lumivane;

namespace {

// How a child that ran `body` ended: its exit status, or -1 when it did not exit.
int inChild(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    // _exit() skips the exit handlers and buffers inherited from the test process. Only the low
    // eight bits of the result reach the parent, so `body` must return 0 to 255.
    if (child == 0)
        ::_exit(body());
    int status = 0;
    // A failed fork must be caught before waitpid(), where -1 would mean any child. A child killed
    // by a signal also gives -1, so a crash never passes for status 0.
    if (child < 0 || TEMP_FAILURE_RETRY(::waitpid(child, &status, 0)) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool ignored(int signal)
{
    struct sigaction action
    {
    };
    // With no new action given, this only reads the current one. A failed read counts as not
    // ignored.
    return ::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

TEST(HelperIdentityTest, NamesAnAccountOtherThanRootOnly)
{
    EXPECT_FALSE(HelperIdentity::ofAccount("root").has_value());
    EXPECT_FALSE(HelperIdentity::ofAccount("lumivane-no-such-account").has_value());
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || nobody->pw_uid == 0)
        GTEST_SKIP() << "this machine has no user nobody";
    const auto identity = HelperIdentity::ofAccount("nobody");
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(identity->uid(), nobody->pw_uid);
    EXPECT_EQ(identity->gid(), nobody->pw_gid);
}

// The account a lookup finds, for the table below; none for the name "none".
passwd foundAccount {};
passwd* lookUpFound(const char* name)
{
    // Compares the characters; comparing the pointers would depend on where the literals are
    // stored.
    return std::string_view(name) == "none" ? nullptr : &foundAccount;
}

TEST(HelperIdentityTest, TakesNoAccountWithRootsUserOrGroup)
{
    const struct
    {
        const char* name;
        uid_t uid;
        gid_t gid;
        bool taken;
    } cases[] = {
        { "account", 980, 980, true },
        { "account", 980, 0, false },
        { "account", 0, 980, false },
        { "account", 0, 0, false },
        { "none", 980, 980, false },
    };
    for (const auto& c : cases) {
        // Must come before the lookup, or the row would be judged by the ids of the row before it.
        foundAccount.pw_uid = c.uid;
        foundAccount.pw_gid = c.gid;
        const auto identity = HelperIdentity::ofAccount(c.name, lookUpFound);
        EXPECT_EQ(identity.has_value(), c.taken) << c.name << ' ' << c.uid << ':' << c.gid;
        // A row wrongly taken has already failed above; the ids are compared only where an
        // identity is both present and expected.
        if (identity && c.taken) {
            EXPECT_EQ(identity->uid(), c.uid);
            EXPECT_EQ(identity->gid(), c.gid);
        }
    }
}

TEST(StartIdsTest, RoleTable)
{
    using Role = StartIds::Role;
    constexpr uid_t user = 1000;
    constexpr gid_t group = 1000;
    constexpr gid_t raised = 977;
    const struct
    {
        const char* what;
        // Real, effective and saved user, then the same three for the group. So 1000, 0, 0 with
        // plain groups is the account's role, while 1000, 0, 1000 is refused.
        StartIds ids;
        Role role;
    } cases[] = {
        { "a plain run", { user, user, user, group, group, group }, Role::caller },
        { "a plain run by root", { 0, 0, 0, 0, 0, 0 }, Role::caller },
        { "root runs the installed file", { 0, 0, 0, 0, raised, raised }, Role::caller },
        { "set-user-id root", { user, 0, 0, group, group, group }, Role::account },
        { "set-user-id root and set-group-id", { user, 0, 0, group, raised, raised }, Role::account },
        { "set-group-id only", { user, user, user, group, raised, raised }, Role::refuse },
        { "a raised saved group only", { user, user, user, group, group, raised }, Role::refuse },
        { "a raised effective group only", { user, user, user, group, raised, group }, Role::refuse },
        { "set-user-id to another user", { user, 980, 980, group, group, group }, Role::refuse },
        { "set-user-id to another user and set-group-id", { user, 980, 980, group, raised, raised },
            Role::refuse },
        { "root's effective user with the caller's saved one", { user, 0, user, group, group, group },
            Role::refuse },
        { "root's saved user only", { user, user, 0, group, group, group }, Role::refuse },
        { "root's real user only", { 0, user, user, group, group, group }, Role::refuse },
        { "another effective user than real and saved", { user, 980, user, group, group, group },
            Role::refuse },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.ids.role(), c.role) << c.what;
}

TEST(StartIdsTest, ReadsTheProcesssOwn)
{
    const auto ids = StartIds::current();
    ASSERT_TRUE(ids.has_value());
    EXPECT_EQ(ids->realUser, ::getuid());
    EXPECT_EQ(ids->effectiveUser, ::geteuid());
    EXPECT_EQ(ids->realGroup, ::getgid());
    EXPECT_EQ(ids->effectiveGroup, ::getegid());
}

TEST(HelperIdentityTest, IsHeldOnlyWhenEveryIdIsTheAccounts)
{
    EXPECT_TRUE(HelperIdentity(::getuid(), ::getgid()).isHeld());
    // One id is off by one in each of these two lines, so a check that looked at the user or the
    // group alone would fail one of them.
    EXPECT_FALSE(HelperIdentity(::getuid() + 1, ::getgid()).isHeld());
    EXPECT_FALSE(HelperIdentity(::getuid(), ::getgid() + 1).isHeld());
}

TEST(HelperIdentityTest, AssumedForGoodItIgnoresTheTerminalsStopsAndCannotBeDumped)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "taking another user's ids needs root";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || nobody->pw_uid == 0)
        GTEST_SKIP() << "this machine has no user nobody";
    const HelperIdentity account(nobody->pw_uid, nobody->pw_gid);
    // Each bit is a part that does not hold in the child.
    const int result = inChild([&] {
        // A group of the caller's that must not stay with it.
        const gid_t callersGroup = nobody->pw_gid + 1;
        // Needs root's rights, so it comes before assume(). Without this group, the later count of
        // zero could pass with nothing having been dropped.
        if (::setgroups(1, &callersGroup) != 0)
            return 32;
        if (!account.assume())
            return 1;
        int missing = 0;
        // With size 0, getgroups() only returns the number of supplementary groups.
        if (!account.isHeld() || ::getgroups(0, nullptr) != 0)
            missing |= 2;
        if (::prctl(PR_GET_DUMPABLE) != 0)
            missing |= 4;
        if (!ignored(SIGTSTP) || !ignored(SIGTTIN) || !ignored(SIGTTOU))
            missing |= 8;
        // For good: root's ids cannot be taken back.
        if (::setresuid(0, 0, 0) == 0 || ::setresgid(0, 0, 0) == 0)
            missing |= 16;
        // A child that is still dumpable and can take root's ids back returns 4 | 16 = 20.
        return missing;
    });
    EXPECT_EQ(result, 0);
    // Without the rights to change its ids, it says so.
    EXPECT_EQ(inChild([&] {
        // Moving all three user ids away from root drops the capabilities, so assuming yet another
        // user must then fail.
        return ::setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) == 0
                && !HelperIdentity(nobody->pw_uid + 1, nobody->pw_gid).assume()
            ? 0
            : 1;
    }),
        0);
}

} // namespace
