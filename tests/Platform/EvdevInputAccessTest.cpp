#include "Platform/Linux/EvdevInputAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

// Key bitmaps as sysfs shows them: 64-bit hexadecimal words, most significant first.
const QByteArray keyboard = "1000000000007 ff9f207ac14057ff febeffdfffefffff fffffffffffffffe\n";
// Only the volume keys (115, 114, 113) of a media remote.
const QByteArray volumeKeys = "e000000000000 0\n";
const QByteArray mouse = "1f0000 0 0 0 0\n";

class EvdevInputAccessTest : public testing::Test
{
protected:
    void addDevice(const QString& event, const QByteArray& keys, bool node = true)
    {
        const QString capabilities = QStringLiteral("sys/class/input/%1/device/capabilities").arg(event);
        ASSERT_TRUE(root.mkpath(capabilities));
        write(root.filePath(capabilities + QStringLiteral("/key")), keys);
        if (node)
            write(root.filePath(QStringLiteral("dev/input/") + event), {});
    }

    void write(const QString& path, const QByteArray& contents)
    {
        root.mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    bool granted() const
    {
        return EvdevInputAccess(
            { root.filePath(QStringLiteral("dev")), root.filePath(QStringLiteral("sys")) })
            .isGranted();
    }

    QTemporaryDir folder;
    QDir root { folder.path() };
};

} // namespace

TEST_F(EvdevInputAccessTest, NeedsUinputAndEveryKeySource)
{
    addDevice(QStringLiteral("event0"), keyboard);
    addDevice(QStringLiteral("event1"), mouse, false);
    EXPECT_FALSE(granted());
    write(root.filePath(QStringLiteral("dev/uinput")), {});
    EXPECT_TRUE(granted());

    // A device that sends the volume keys counts; its event device cannot be opened.
    addDevice(QStringLiteral("event2"), volumeKeys, false);
    EXPECT_FALSE(granted());
    write(root.filePath(QStringLiteral("dev/input/event2")), {});
    EXPECT_TRUE(granted());

    addDevice(QStringLiteral("event3"), "garbage\n", false);
    EXPECT_TRUE(granted());
}

TEST(EvdevInputAccess, ResetsNothingAndOpensNothingEmpty)
{
    EvdevInputAccess access;
    EXPECT_EQ(access.resetStaleRecord().outcome, InputAccess::Reset::Outcome::NothingKept);
    EXPECT_FALSE(access.open(QUrl()));
    EXPECT_EQ(EvdevInputAccess::ruleFileName(), QStringLiteral("70-lumivane-input.rules"));
}
