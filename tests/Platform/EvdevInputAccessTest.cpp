/*
 * Checks when input access counts as granted, and which rule file an administrator is pointed to.
 * The fixture builds dev and sys folders and a key helper below a temporary folder, and granted()
 * asks a new EvdevInputAccess about them, so each answer reflects the files as they are. Access
 * needs a helper with the right mode, and the helper's group on uinput and on the event node of
 * each device that sends relevant keys. The later tests plant rule files in data folders and check
 * that they are not picked up.
 */
#include "Platform/Linux/EvdevInputAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Lumivane;

namespace {

// Key bitmaps as sysfs shows them: 64-bit hexadecimal words, most significant first.
const QByteArray keyboard = "1000000000007 ff9f207ac14057ff febeffdfffefffff fffffffffffffffe\n";
// Only the volume keys (115, 114, 113) of a media remote.
const QByteArray volumeKeys = "e000000000000 0\n";
// The first of five words is word 4, so its bits 16 to 20 are codes 4 * 64 + 16 = 272 to 276, the
// mouse buttons. Read the same way, the volume keys above are bits 49 to 51 of word 1, which is
// 113 to 115.
const QByteArray mouse = "1f0000 0 0 0 0\n";

class EvdevInputAccessTest : public testing::Test
{
protected:
    // With node false, the device shows in sysfs but has no event node, like one that cannot be
    // opened.
    void addDevice(const QString& event, const QByteArray& keys, bool node = true)
    {
        const QString capabilities = QStringLiteral("sys/class/input/%1/device/capabilities").arg(event);
        // A fatal assertion leaves this helper alone; the calling test goes on.
        ASSERT_TRUE(root.mkpath(capabilities));
        write(root.filePath(capabilities + QStringLiteral("/key")), keys);
        if (node)
            write(root.filePath(QStringLiteral("dev/input/") + event), {});
    }

    // Expects a full path. Missing folders are made, an existing file is emptied first, and empty
    // contents still create the file.
    void write(const QString& path, const QByteArray& contents)
    {
        root.mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // The key helper as the input-access install leaves it, owned by this test's user in place of root.
    void installHelper(mode_t mode = 06755)
    {
        write(helper(), "#!/bin/false\n");
        // The mode comes after the write, because Linux clears the set-id bits when an
        // unprivileged process writes to a file. 06755 is set-user-ID (04000) plus set-group-ID
        // (02000) plus 0755.
        ASSERT_EQ(::chmod(QFile::encodeName(helper()).constData(), mode), 0);
    }

    QString helper() const { return root.filePath(QStringLiteral("libexec/lumivane-key-helper")); }

    // The last value is the owner the helper is expected to have. The test's files normally share
    // one group, so the group checks pass until a test changes a group.
    bool granted() const
    {
        return EvdevInputAccess({ root.filePath(QStringLiteral("dev")), root.filePath(QStringLiteral("sys")),
                                    helper(), ::getuid() })
            .isGranted();
    }

    QTemporaryDir folder;
    // Initialised from folder, which therefore has to be declared first.
    QDir root { folder.path() };
};

} // namespace

TEST_F(EvdevInputAccessTest, NeedsTheHelperWithItsRightAndItsGroupOnUinputAndEveryKeySource)
{
    addDevice(QStringLiteral("event0"), keyboard);
    // No node for the mouse: as it sends no relevant keys, its absence must not stand in the way
    // of the grant.
    addDevice(QStringLiteral("event1"), mouse, false);
    write(root.filePath(QStringLiteral("dev/uinput")), {});
    EXPECT_FALSE(granted()) << "no helper";
    // Each refused mode is one step away from 06755: a set-id bit missing, write permission for
    // group (020) or others (002), or nothing for others. The accepted mode comes last because the
    // checks after the loop need that helper in place.
    const struct
    {
        const char* what;
        mode_t mode;
        bool granted;
    } helperModes[] = {
        { "without its rights", 0755, false },
        { "with its group right alone", 02755, false },
        { "with its owner right alone", 04755, false },
        { "writable by its group", 06775, false },
        { "writable by anyone", 06757, false },
        { "not runnable by others", 06750, false },
        { "as installed", 06755, true },
    };
    for (const auto& c : helperModes) {
        installHelper(c.mode);
        EXPECT_EQ(granted(), c.granted) << c.what;
    }

    // A device that sends the volume keys counts; its event device cannot be opened.
    addDevice(QStringLiteral("event2"), volumeKeys, false);
    EXPECT_FALSE(granted());
    write(root.filePath(QStringLiteral("dev/input/event2")), {});
    EXPECT_TRUE(granted());

    // An unreadable bitmap counts as a device without relevant keys, so its missing node does not
    // revoke the grant.
    addDevice(QStringLiteral("event3"), "garbage\n", false);
    EXPECT_TRUE(granted());
}

TEST_F(EvdevInputAccessTest, ADeviceLeftToAnotherGroupIsNotGranted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file another group needs root";
    addDevice(QStringLiteral("event0"), keyboard);
    write(root.filePath(QStringLiteral("dev/uinput")), {});
    installHelper();
    // The starting point has to be granted, or the refusals below would prove nothing.
    ASSERT_TRUE(granted());
    // As the old rule left it: the seat's user had the device, the helper's group not.
    const QByteArray node = QFile::encodeName(root.filePath(QStringLiteral("dev/input/event0")));
    // uid_t(-1) leaves the owner alone, so the group is the one thing that changes.
    ASSERT_EQ(::chown(node.constData(), uid_t(-1), ::getgid() + 1), 0);
    EXPECT_FALSE(granted());
    // Given back, so that the next refusal can come from uinput alone.
    ASSERT_EQ(::chown(node.constData(), uid_t(-1), ::getgid()), 0);
    const QByteArray uinput = QFile::encodeName(root.filePath(QStringLiteral("dev/uinput")));
    ASSERT_EQ(::chown(uinput.constData(), uid_t(-1), ::getgid() + 1), 0);
    EXPECT_FALSE(granted());
}

// The rule that the commands for an administrator name is never one the user's data folders hold: a rule
// planted there would be installed as root.
TEST(EvdevInputAccess, FindsTheRuleOnlyWhereTheInstallPutsItOrInTheSourcesOfABuildTreeRun)
{
    QTemporaryDir folder;
    const QDir root(folder.path());
    // Reads the variables when it is created, so it has to stand before the qputenv calls. Its
    // destructor puts the values back even when a fatal assertion leaves the test early.
    struct Restore
    {
        QByteArray home = qgetenv("XDG_DATA_HOME");
        QByteArray dirs = qgetenv("XDG_DATA_DIRS");
        ~Restore()
        {
            qputenv("XDG_DATA_HOME", home);
            qputenv("XDG_DATA_DIRS", dirs);
        }
    } restore;
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_DATA_DIRS",
        (root.filePath(QStringLiteral("local")) + QLatin1Char(':') + root.filePath(QStringLiteral("usr")))
            .toUtf8());
    // One planted rule in each data location named by the variables, so a search through the
    // standard data folders would find one.
    for (const char* planted : { "home/lumivane", "local/lumivane", "usr/lumivane" }) {
        root.mkpath(QLatin1String(planted));
        QFile rule(
            root.filePath(QLatin1String(planted) + QLatin1Char('/') + EvdevInputAccess::ruleFileName()));
        ASSERT_TRUE(rule.open(QIODevice::WriteOnly));
        rule.write("RUN+=\"/bin/sh -c 'touch /tmp/owned'\"\n");
    }

    const QStringList folders = EvdevInputAccess::ruleFolders();
    // Exactly two folders, although three more now hold a file of the right name.
    ASSERT_EQ(folders.size(), 2) << folders.join(u' ').toStdString();
    EXPECT_TRUE(folders.first().endsWith(QStringLiteral("/share/lumivane"))) << folders.first().toStdString();
    // These tests run from the build tree: the sources' packaging folder comes after the install's.
    const QString packaging = QDir::cleanPath(QStringLiteral(LUMIVANE_TEST_DATA_DIR "/../../../packaging"));
    EXPECT_EQ(folders.last(), packaging);
    const QString found = EvdevInputAccess().settingsUrl().toLocalFile();
    EXPECT_TRUE(found.endsWith(QLatin1Char('/') + EvdevInputAccess::ruleFileName())) << found.toStdString();
    // The temporary folder is resolved first, since it may be reached through a link while the
    // rule's path is canonical.
    EXPECT_FALSE(found.startsWith(QFileInfo(folder.path()).canonicalFilePath())) << found.toStdString();

    // The first folder that has the rule gives it.
    EXPECT_EQ(
        EvdevInputAccess::findRule({ root.filePath(QStringLiteral("none")),
            root.filePath(QStringLiteral("usr/lumivane")), root.filePath(QStringLiteral("local/lumivane")) }),
        QFileInfo(root.filePath(QStringLiteral("usr/lumivane/70-lumivane-input.rules"))).canonicalFilePath());
    // Folders without the rule are passed over, and if none has it the result is empty. Above, usr
    // wins over local because it comes earlier in the argument, whatever order XDG_DATA_DIRS has.
    EXPECT_TRUE(EvdevInputAccess::findRule({ root.filePath(QStringLiteral("none")) }).isEmpty());
}

TEST(EvdevInputAccess, ResetsNothingAndOpensNothingEmpty)
{
    EvdevInputAccess access;
    EXPECT_EQ(access.resetStaleRecord().outcome, InputAccess::Reset::Outcome::NothingKept);
    // An empty URL is reported as not opened.
    EXPECT_FALSE(access.open(QUrl()));
    EXPECT_EQ(EvdevInputAccess::ruleFileName(), QStringLiteral("70-lumivane-input.rules"));
}
