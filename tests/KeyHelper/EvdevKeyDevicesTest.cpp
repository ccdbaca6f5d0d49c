#include "KeyTap/EvdevKeyDevices.h"

#include "KeyHelper/DroppedKeySink.h"
#include "KeyTap/KeyboardTap.h"
#include "KeyTap/UniqueFd.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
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

    // Without a record its seat is not known yet; without a seat in it, it is at the seat no rule gave.
    EXPECT_EQ(devices.seat(node), "");
    write("I:1234\nE:ID_INPUT=1\nE:ID_INPUT_KEY=1\nG:seat\n");
    EXPECT_EQ(devices.seat(node), "seat0");
    write("I:1234\nE:ID_INPUT=1\nE:ID_SEAT=seat1\nG:seat\nQ:seat\n");
    EXPECT_EQ(devices.seat(node), "seat1");
}

// The real devices' listing, seats and changes, with each device the real code opened handed on as a
// media-key device that can be held; for the tap, which holds only devices that can.
class StandInKeyboards final : public KeyDevices
{
public:
    StandInKeyboards(const QString& devices, const QString& udevData)
        : m_inner(devices.toStdString(), udevData.toStdString())
    { }

    std::vector<std::string> devicePaths() override { return m_inner.devicePaths(); }
    std::string seat(const std::string& path) override { return m_inner.seat(path); }
    std::unique_ptr<KeyDevice> open(const std::string& path) override
    {
        auto device = m_inner.open(path);
        if (!device)
            return nullptr;
        std::lock_guard lock(m_mutex);
        ++m_opened[path];
        return std::make_unique<Held>(std::move(device));
    }
    std::unique_ptr<KeySink> createSink(const KeyCapabilities& capabilities) override
    {
        return std::make_unique<Testing::DroppedKeySink>(capabilities);
    }
    int changesFd() override { return m_inner.changesFd(); }
    void consumeChanges() override { m_inner.consumeChanges(); }

    int timesOpened(const std::string& path) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_opened.find(path);
        return found == m_opened.end() ? 0 : found->second;
    }

private:
    class Held final : public KeyDevice
    {
    public:
        explicit Held(std::unique_ptr<KeyDevice> real)
            : m_real(std::move(real))
            , m_capabilities(KeyCapabilities::withKeys({ KEY_BRIGHTNESSUP, KEY_VOLUMEUP, KEY_MUTE }))
        {
            std::array<int, 2> ends {};
            if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) == 0) {
                m_quiet = UniqueFd(ends[0]);
                m_quietWrite = UniqueFd(ends[1]);
            }
        }
        std::string path() const override { return m_real->path(); }
        std::string name() const override { return "stand-in"; }
        const KeyCapabilities& capabilities() const override { return m_capabilities; }
        // Never readable: the stand-in sends no keys.
        int fd() const override { return m_quiet.get(); }
        bool grab() override { return true; }
        void release() override { }
        InputEventIO::ReadStatus read(std::vector<InputEvent>&) override
        {
            return InputEventIO::ReadStatus::empty;
        }
        std::optional<std::bitset<KEY_CNT>> heldKeys() const override { return std::bitset<KEY_CNT> {}; }

    private:
        std::unique_ptr<KeyDevice> m_real;
        KeyCapabilities m_capabilities;
        UniqueFd m_quiet;
        UniqueFd m_quietWrite;
    };

    EvdevKeyDevices m_inner;
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_opened;
};

bool settles(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

TEST_F(EvdevKeyDevicesTest, AKeyboardIsOpenedOnlyOnceUdevHasWrittenItsSeatAndLetGoWhenTheSeatChanges)
{
    // Stand-ins with device numbers of their own: links to harmless character devices.
    const QTemporaryDir udev;
    ASSERT_TRUE(udev.isValid());
    const std::string first = folder.filePath(QStringLiteral("input/event0")).toStdString();
    const std::string second = folder.filePath(QStringLiteral("input/event1")).toStdString();
    const auto recordOf = [&](const char* node) {
        struct stat status
        {
        };
        EXPECT_EQ(::stat(node, &status), 0);
        return udev.filePath(QStringLiteral("c%1:%2").arg(major(status.st_rdev)).arg(minor(status.st_rdev)));
    };
    const QString firstRecord = recordOf("/dev/null");
    const QString secondRecord = recordOf("/dev/zero");
    ASSERT_NE(firstRecord, secondRecord);
    // As udev does: a new file of its own, renamed into place.
    const auto writeRecord = [&](const QString& record, const QByteArray& text) {
        const QString staged = udev.filePath(QStringLiteral(".#staged"));
        QFile file(staged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
        file.close();
        ASSERT_EQ(::rename(QFile::encodeName(staged).constData(), QFile::encodeName(record).constData()), 0);
    };
    const QByteArray atSeat0 = "I:1234\nE:ID_INPUT=1\nE:ID_INPUT_KEY=1\nG:seat\n";
    const QByteArray atSeat1 = "I:1234\nE:ID_INPUT=1\nE:ID_SEAT=seat1\nG:seat\nQ:seat\n";

    StandInKeyboards devices(folder.path(), udev.path());
    struct : KeyboardTap::Filter
    {
        bool take(const MediaKeyPress&) override { return false; }
    } filter;
    KeyboardTap tap(devices);
    // Watched from here on, so that nothing below comes before the watch.
    ASSERT_GE(devices.changesFd(), 0);
    ASSERT_TRUE(tap.start(filter));
    const auto holds = [&](const std::string& path) {
        const auto held = tap.heldDevices();
        return std::find(held.begin(), held.end(), path) != held.end();
    };

    // A keyboard is plugged in: its node comes and gets its group and mode, and its record is not there
    // yet. Another one comes after it, its record written at once.
    ASSERT_EQ(::symlink("/dev/null", first.c_str()), 0);
    // Its attributes change, as udev's chmod changes them (the link's own, not its target's).
    ASSERT_EQ(::utimensat(AT_FDCWD, first.c_str(), nullptr, AT_SYMLINK_NOFOLLOW), 0);
    writeRecord(secondRecord, atSeat0);
    ASSERT_EQ(::symlink("/dev/zero", second.c_str()), 0);
    ASSERT_TRUE(settles([&] { return holds(second); }));
    // The first was seen with it, and neither opened nor held.
    EXPECT_EQ(devices.timesOpened(first), 0);
    EXPECT_FALSE(holds(first));

    // Its record comes, for another seat; then the second's seat changes.
    writeRecord(firstRecord, atSeat1);
    writeRecord(secondRecord, atSeat1);
    EXPECT_TRUE(settles([&] { return !holds(second); }));
    EXPECT_EQ(devices.timesOpened(first), 0);

    // The first's seat becomes this one: it is held; and let go when the seat changes again.
    writeRecord(firstRecord, atSeat0);
    EXPECT_TRUE(settles([&] { return holds(first); }));
    EXPECT_EQ(devices.timesOpened(first), 1);
    writeRecord(firstRecord, atSeat1);
    EXPECT_TRUE(settles([&] { return tap.heldDevices().empty(); }));
    // Its record gone, a device is not known to be at any seat.
    writeRecord(secondRecord, atSeat0);
    EXPECT_TRUE(settles([&] { return holds(second); }));
    ASSERT_TRUE(QFile::remove(secondRecord));
    EXPECT_TRUE(settles([&] { return tap.heldDevices().empty(); }));
    tap.stop();
}

} // namespace
