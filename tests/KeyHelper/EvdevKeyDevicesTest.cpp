#include "KeyTap/EvdevKeyDevices.h"

#include "KeyTap/KeyboardTap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Lumivane;

namespace {

// A folder standing for /dev, with plain files where the device nodes would be.
class EvdevKeyDevicesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("input"))); }

    void touch(const QString& relative)
    {
        QFile file(folder.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir folder;
};

TEST_F(EvdevKeyDevicesTest, ListsEventNodesAndOpensThemCloseOnExec)
{
    touch(QStringLiteral("input/event3"));
    touch(QStringLiteral("input/event10"));
    touch(QStringLiteral("input/mice"));
    EvdevKeyDevices devices(folder.path().toStdString());
    const std::vector<std::string> paths = devices.devicePaths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_NE(
        std::find(paths.begin(), paths.end(), folder.filePath(QStringLiteral("input/event3")).toStdString()),
        paths.end());

    EXPECT_EQ(devices.open(folder.filePath(QStringLiteral("input/event99")).toStdString()), nullptr);
    const auto device = devices.open(paths.front());
    ASSERT_NE(device, nullptr);
    // No child process may inherit a held keyboard.
    EXPECT_TRUE(::fcntl(device->fd(), F_GETFD) & FD_CLOEXEC);
    EXPECT_TRUE(::fcntl(device->fd(), F_GETFL) & O_NONBLOCK);
    // Not an event device: it says nothing of itself and cannot be held.
    EXPECT_FALSE(device->capabilities().hasMediaKeys());
    EXPECT_FALSE(device->grab());
    EXPECT_EQ(device->heldKeys(), std::nullopt);
}

TEST_F(EvdevKeyDevicesTest, WithoutUinputNothingIsHeld)
{
    touch(QStringLiteral("input/event0"));
    EvdevKeyDevices devices(folder.path().toStdString());
    EXPECT_EQ(devices.createSink(KeyCapabilities::keyboard()), nullptr);
    // A plain file where uinput would be refuses the keyboard's setup.
    touch(QStringLiteral("uinput"));
    EXPECT_EQ(devices.createSink(KeyCapabilities::keyboard()), nullptr);

    struct : KeyboardTap::Filter
    {
        bool take(const MediaKeyPress&) override { return true; }
    } filter;
    KeyboardTap tap(devices);
    EXPECT_FALSE(tap.start(filter));
    EXPECT_FALSE(tap.isStarted());
    EXPECT_TRUE(tap.heldDevices().empty());
}

TEST_F(EvdevKeyDevicesTest, NewNodesAreAnnounced)
{
    EvdevKeyDevices devices(folder.path().toStdString());
    const int changes = devices.changesFd();
    ASSERT_GE(changes, 0);
    EXPECT_TRUE(::fcntl(changes, F_GETFD) & FD_CLOEXEC);
    pollfd fd { changes, POLLIN, 0 };
    EXPECT_EQ(::poll(&fd, 1, 0), 0);
    touch(QStringLiteral("input/event5"));
    EXPECT_EQ(::poll(&fd, 1, 1000), 1);
    devices.consumeChanges();
    EXPECT_EQ(::poll(&fd, 1, 0), 0);
}

TEST_F(EvdevKeyDevicesTest, ThePassThroughKeyboardIsGivenTimeToBeFoundBeforeUse)
{
    // Keys sent before the desktop has opened a new uinput keyboard are lost.
    EXPECT_GE(EvdevKeyDevices::sinkSettleTime(), std::chrono::milliseconds(500));
}

TEST_F(EvdevKeyDevicesTest, CtrlZIsHeardInsteadOfStoppingWhileWatched)
{
    EvdevKeyDevices devices(folder.path().toStdString());
    struct sigaction before
    {
    };
    ASSERT_EQ(::sigaction(SIGTSTP, nullptr, &before), 0);
    const int requests = devices.watchSuspendRequests();
    ASSERT_GE(requests, 0);
    EXPECT_EQ(devices.watchSuspendRequests(), requests);
    EvdevKeyDevices second(folder.path().toStdString());
    EXPECT_EQ(second.watchSuspendRequests(), -1) << "the signal has one handler in the process";

    ASSERT_EQ(::raise(SIGTSTP), 0);
    pollfd ready { requests, POLLIN, 0 };
    EXPECT_EQ(::poll(&ready, 1, 0), 1);
    // Taken here, so that letting go does not stop the test.
    char byte = 0;
    EXPECT_EQ(::read(requests, &byte, 1), 1);
    devices.unwatchSuspendRequests();
    struct sigaction after
    {
    };
    ASSERT_EQ(::sigaction(SIGTSTP, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(EvdevKeyDevicesTest, CtrlZIsNotWatchedInAProcessThatIgnoresIt)
{
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction before
    {
    };
    ASSERT_EQ(::sigaction(SIGTSTP, &ignore, &before), 0);
    EvdevKeyDevices devices(folder.path().toStdString());
    const int requests = devices.watchSuspendRequests();
    struct sigaction during
    {
    };
    ASSERT_EQ(::sigaction(SIGTSTP, nullptr, &during), 0);
    devices.unwatchSuspendRequests();
    ASSERT_EQ(::sigaction(SIGTSTP, &before, nullptr), 0);
    EXPECT_EQ(requests, -1);
    // The installed helper ignores it, so that the terminal cannot stop it at all.
    EXPECT_EQ(during.sa_handler, SIG_IGN);
}

TEST_F(EvdevKeyDevicesTest, ADeviceIsAtTheSeatUdevGaveIt)
{
    touch(QStringLiteral("input/event0"));
    const QTemporaryDir udev;
    ASSERT_TRUE(udev.isValid());
    EvdevKeyDevices devices(folder.path().toStdString(), udev.path().toStdString());
    const std::string node = folder.filePath(QStringLiteral("input/event0")).toStdString();
    struct stat status
    {
    };
    ASSERT_EQ(::stat(node.c_str(), &status), 0);
    // udev's record of the device is named after its device number.
    const QString record
        = udev.filePath(QStringLiteral("c%1:%2").arg(major(status.st_rdev)).arg(minor(status.st_rdev)));
    const auto write = [&](const QByteArray& text) {
        QFile file(record);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
    };

    // Without a record or a seat in it, a device is at the seat no rule gave.
    EXPECT_EQ(devices.seat(node), "seat0");
    write("I:1234\nE:ID_INPUT=1\nE:ID_INPUT_KEY=1\nG:seat\n");
    EXPECT_EQ(devices.seat(node), "seat0");
    write("I:1234\nE:ID_INPUT=1\nE:ID_SEAT=seat1\nG:seat\nQ:seat\n");
    EXPECT_EQ(devices.seat(node), "seat1");
}

} // namespace
