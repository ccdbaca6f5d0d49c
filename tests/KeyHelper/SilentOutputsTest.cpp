#include "KeyHelper/SilentOutputs.h"

#include "KeyTap/KeyboardTap.h"
#include "Simulated/SimulatedKeyDevices.h"
#include "UniqueFd.h"

#include <array>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <new>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Lumivane;

namespace {

// Standard error as a caller may leave it: a pipe that nobody reads, full, that blocks a writer.
bool makeStandardErrorAFullPipe()
{
    std::array<int, 2> ends {};
    if (::pipe2(ends.data(), O_NONBLOCK) != 0)
        return false;
    const char block[4096] {};
    while (::write(ends[1], block, sizeof(block)) > 0) { }
    // The reading end stays open, unread: a writer waits rather than fails.
    return ::fcntl(ends[1], F_SETFL, 0) == 0 && ::dup2(ends[1], STDOUT_FILENO) == STDOUT_FILENO
        && ::dup2(ends[1], STDERR_FILENO) == STDERR_FILENO;
}

// The tap's reader fails on its thread while the keyboard is held.
struct FailingFilter : KeyboardTap::Filter
{
    bool take(const MediaKeyPress&) override { throw std::bad_alloc(); }
};

TEST(SilentOutputsTest, AThreadThatFailsEndsTheProcessWhateverItsStandardErrorIs)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (!makeStandardErrorAFullPipe())
            ::_exit(100);
        if (!SilentOutputs::apply())
            ::_exit(101);
        SimulatedKeyDevices devices;
        SimulatedKeyboard& media = devices.addMediaKeys();
        FailingFilter filter;
        KeyboardTap tap(devices);
        if (!tap.start(filter))
            ::_exit(102);
        while (!media.isHeld())
            ::usleep(1000);
        media.press(MediaKey::mute, DecodedKeyEvent::Phase::down);
        // The main thread waits for nothing the reader could give it.
        for (;;)
            ::pause();
    }
    ASSERT_GT(child, 0);
    // Bounded against a hang only: a process held by its standard error never ends.
    const UniqueFd process(int(::syscall(SYS_pidfd_open, child, 0)));
    ASSERT_TRUE(process.isValid());
    pollfd fd { process.get(), POLLIN, 0 };
    const bool ended = TEMP_FAILURE_RETRY(::poll(&fd, 1, 30000)) == 1;
    if (!ended)
        ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(TEMP_FAILURE_RETRY(::waitpid(child, &status, 0)), child);
    EXPECT_TRUE(ended) << "the failing thread held the process";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == SilentOutputs::failedStatus) << status;
}

TEST(SilentOutputsTest, PointsStandardOutputAndErrorAtDevNull)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (!makeStandardErrorAFullPipe() || !SilentOutputs::apply())
            ::_exit(100);
        struct stat null
        {
        };
        struct stat output
        {
        };
        struct stat error
        {
        };
        if (::stat("/dev/null", &null) != 0 || ::fstat(STDOUT_FILENO, &output) != 0
            || ::fstat(STDERR_FILENO, &error) != 0)
            ::_exit(101);
        const bool both = output.st_rdev == null.st_rdev && error.st_rdev == null.st_rdev
            && S_ISCHR(output.st_mode) && S_ISCHR(error.st_mode);
        // Neither is closed when a program runs: a device opened later never takes their numbers.
        ::_exit(both && !(::fcntl(STDERR_FILENO, F_GETFD) & FD_CLOEXEC) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(TEMP_FAILURE_RETRY(::waitpid(child, &status, 0)), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
