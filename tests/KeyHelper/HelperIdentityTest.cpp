#include "KeyHelper/HelperIdentity.h"

#include <csignal>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Lumivane;

namespace {

// How a child that ran `body` ended: its exit status, or -1 when it did not exit.
int inChild(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    if (child < 0 || TEMP_FAILURE_RETRY(::waitpid(child, &status, 0)) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool ignored(int signal)
{
    struct sigaction action
    {
    };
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

TEST(HelperIdentityTest, IsHeldOnlyWhenEveryIdIsTheAccounts)
{
    EXPECT_TRUE(HelperIdentity(::getuid(), ::getgid()).isHeld());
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
        if (::setgroups(1, &callersGroup) != 0)
            return 32;
        if (!account.assume())
            return 1;
        int missing = 0;
        if (!account.isHeld() || ::getgroups(0, nullptr) != 0)
            missing |= 2;
        if (::prctl(PR_GET_DUMPABLE) != 0)
            missing |= 4;
        if (!ignored(SIGTSTP) || !ignored(SIGTTIN) || !ignored(SIGTTOU))
            missing |= 8;
        // For good: root's ids cannot be taken back.
        if (::setresuid(0, 0, 0) == 0 || ::setresgid(0, 0, 0) == 0)
            missing |= 16;
        return missing;
    });
    EXPECT_EQ(result, 0);
    // Without the rights to change its ids, it says so.
    EXPECT_EQ(inChild([&] {
        return ::setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) == 0
                && !HelperIdentity(nobody->pw_uid + 1, nobody->pw_gid).assume()
            ? 0
            : 1;
    }),
        0);
}

} // namespace
