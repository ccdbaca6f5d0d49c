/*
 * Unpacks, checks and puts in place archives made on the spot, using real folders in temporary
 * homes. An install goes through a fixed order: make an incoming folder beside the install, unpack
 * into it, check it, then switch it with the copy in use; a later clean-up removes what is left
 * beside the install. The tests run that path whole, stop it after each step, and try the check,
 * the clean-up and the unpacker on input made to trip them. The installer and unpacker report
 * failure as an optional error, so an empty result means success.
 */
#include "Updates/Engine/ArchiveInstaller.h"

#include "UpdateTestSupport.h"
#include "Updates/Engine/ArchiveUnpacker.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Lumivane;
using namespace Lumivane::Testing;

namespace {

// A home folder of its own for an install, deleted with the struct. The members build on each
// other in this order; only the home folder exists at first, and a test that needs an installed
// copy makes it at root.
struct Prefix
{
    QTemporaryDir home;
    QString root = home.path() + QStringLiteral("/Apps/lumivane");
    InstallLocation location = InstallLocation::of(root + QStringLiteral("/bin/lumivane"));
};

// The build of the whole copy the root holds: the program runs and its files agree; empty otherwise.
QString wholeCopy(const QString& root)
{
    const QFileInfo program(root + QStringLiteral("/bin/lumivane"));
    const QByteArray build = readAll(root + QStringLiteral("/share/lumivane/build")).trimmed();
    const QByteArray mark = readAll(root + QStringLiteral("/share/lumivane/mark"));
    // The build is trimmed but the mark is not, so the two files agree only if the mark has no
    // line break at its end. Files mixed from builds 100 and 101 would disagree and give an empty
    // result.
    if (!program.isExecutable() || build.isEmpty() || build != mark)
        return {};
    return QString::fromUtf8(build);
}

// Runs one archive through the unpacker and waits for it to end. The locals the unpacker works
// with are declared before it, so they are still there when it is destroyed.
std::optional<UpdateError> unpack(const QByteArray& archive, const QString& folder)
{
    QByteArray bytes = archive;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    std::vector<double> progress;
    ArchiveUnpacker unpacker(device, bytes.size(), folder, { [&](double f) { progress.push_back(f); }, {} });
    std::optional<UpdateError> result = unpacker.waitForFinished();
    // The progress is checked whatever the result: it must be reported, must not go down and must
    // end at exactly 1.0. That makes this helper fit only for archives that are expected to unpack
    // whole.
    EXPECT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // EXPECT does not leave the function, and back() on an empty vector is undefined.
    if (!progress.empty()) {
        EXPECT_EQ(progress.back(), 1.0);
    }
    return result;
}

QStringList besideRoot(const Prefix& prefix)
{
    // Hidden entries are listed because the installer's own folders start with a dot; sorting by
    // name lets the result be compared with a fixed list.
    return QDir(prefix.home.path() + QStringLiteral("/Apps"))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(ArchiveInstallerTest, PutsTheNewCopyInPlaceAndKeepsTheOldOneBeside)
{
    Prefix prefix;
    ASSERT_TRUE(makeInstall(prefix.root, QStringLiteral("100")));
    const QTemporaryDir source;
    ASSERT_TRUE(makeInstall(source.path(), QStringLiteral("101")));
    const QByteArray archive = makeArchive(source.path());
    ASSERT_FALSE(archive.isEmpty());

    const std::optional<QString> folder = ArchiveInstaller::makeIncomingFolder(prefix.location);
    ASSERT_TRUE(folder);
    ASSERT_FALSE(unpack(archive, *folder));
    ASSERT_FALSE(ArchiveInstaller::check(*folder, prefix.location, QStringLiteral("101")));
    ASSERT_FALSE(ArchiveInstaller::switchTo(*folder, prefix.location));

    EXPECT_EQ(wholeCopy(prefix.root), "101");
    EXPECT_EQ(wholeCopy(prefix.location.previousFolder()), "100");
    // The incoming folder is gone by now: its contents became the install, and the old copy sits
    // under the previous folder's name.
    EXPECT_EQ(besideRoot(prefix), QStringList({ ".lumivane.previous", "lumivane" }));

    // The new copy's first start clears the old one away.
    ArchiveInstaller::removeLeftovers(prefix.location);
    EXPECT_EQ(besideRoot(prefix), QStringList({ "lumivane" }));
    EXPECT_EQ(wholeCopy(prefix.root), "101");
}

TEST(ArchiveInstallerTest, AStopBetweenAnyTwoStepsLeavesAWholeCopy)
{
    const QTemporaryDir source;
    ASSERT_TRUE(makeInstall(source.path(), QStringLiteral("101")));
    const QByteArray archive = makeArchive(source.path());
    ASSERT_FALSE(archive.isEmpty());

    // The steps, each done only when the stop comes after it.
    enum Step
    {
        // The values follow the order of the install, since each step below runs when stopAfter is
        // at least its value. With stopAfter at check, 3, the folder is made, both unpackings and
        // the check run, and swap, 4, does not.
        makeFolder,
        unpackHalf,
        unpackAll,
        check,
        swap,
        setAside,
        stepCount,
    };
    for (int stopAfter = makeFolder; stopAfter < stepCount; ++stopAfter) {
        SCOPED_TRACE(stopAfter);
        Prefix prefix;
        ASSERT_TRUE(makeInstall(prefix.root, QStringLiteral("100")));
        const std::optional<QString> folder = ArchiveInstaller::makeIncomingFolder(prefix.location);
        ASSERT_TRUE(folder);
        if (stopAfter >= unpackHalf) {
            // A tar stopped half way, as by a crash, leaves files behind in the new folder only.
            QByteArray half = archive.left(archive.size() / 2);
            QBuffer device(&half);
            device.open(QIODevice::ReadOnly);
            ArchiveUnpacker unpacker(device, half.size(), *folder, {});
            // Half an archive cannot unpack whole, so the error is not looked at; what matters is
            // the files it leaves.
            unpacker.waitForFinished();
        }
        if (stopAfter >= unpackAll) {
            // This unpacks over the files of the half archive, which must not get in the way.
            ASSERT_FALSE(unpack(archive, *folder));
        }
        if (stopAfter >= check) {
            ASSERT_FALSE(ArchiveInstaller::check(*folder, prefix.location, QStringLiteral("101")));
        }
        if (stopAfter >= swap) {
            ASSERT_FALSE(ArchiveInstaller::swap(*folder, prefix.location));
        }
        if (stopAfter >= setAside)
            ArchiveInstaller::setAside(*folder, prefix.location);

        // The swap is the single step that changes which copy is in use: stops 0 to 3 leave build
        // 100 at the root, stops 4 and 5 leave build 101.
        const QString expected = stopAfter >= swap ? QStringLiteral("101") : QStringLiteral("100");
        EXPECT_EQ(wholeCopy(prefix.root), expected);
        // The next start, of whichever copy the root holds, clears what the stop left.
        ArchiveInstaller::removeLeftovers(prefix.location);
        EXPECT_EQ(besideRoot(prefix), QStringList({ "lumivane" }));
        EXPECT_EQ(wholeCopy(prefix.root), expected);
    }
}

// Only the install's own leftovers go: names that differ in case, that a wildcard in the install's name
// would match, or that only start like one of its own are other programs' folders.
TEST(ArchiveInstallerTest, TheCleanUpTakesOnlyItsOwnLeftovers)
{
    // One install folder name and the neighbours that must survive its clean-up.
    struct Case
    {
        const char* install;
        QStringList kept;
    };
    // A leftover of the install lv is .lv.previous or .lv.incoming- with a six-character ending.
    // The kept names miss that by case, by an ending of none, three or seven letters, by a dot in
    // the ending, or by a longer install name. The other installs are named like wildcards: l*
    // would match lumivane, l?v would match lxv, and [lv] would match l or v.
    const Case cases[] = {
        { "lv",
            { ".LV.incoming-notes", ".LV.incoming-abcdef", ".Lv.incoming-A1b2C3", ".lv.INCOMING-abcdef",
                ".Lv.previous", ".lv.incoming-", ".lv.incoming-abc", ".lv.incoming-abcdefg",
                ".lv.incoming-ab.def", ".lvx.incoming-abcdef" } },
        { "l*", { ".lumivane.incoming-x1", ".lumivane.incoming-abcdef", ".lumivane.previous" } },
        { "l?v", { ".lxv.incoming-abcdef", ".lxv.previous" } },
        { "[lv]", { ".l.incoming-abcdef", ".v.previous" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.install);
        const QTemporaryDir home;
        const QString apps = home.path() + QStringLiteral("/Apps");
        const QString root = apps + u'/' + QString::fromUtf8(c.install);
        const InstallLocation location = InstallLocation::of(root + QStringLiteral("/bin/lumivane"));
        ASSERT_TRUE(QDir().mkpath(root));
        // One real incoming folder and one previous folder are made, so a clean-up that removed
        // nothing would fail the comparison too.
        const std::optional<QString> incoming = ArchiveInstaller::makeIncomingFolder(location);
        ASSERT_TRUE(incoming);
        ASSERT_TRUE(QDir().mkpath(location.previousFolder()));
        for (const QString& other : c.kept)
            ASSERT_TRUE(QDir().mkpath(apps + u'/' + other));

        ArchiveInstaller::removeLeftovers(location);
        QStringList expected = c.kept;
        expected.append(QString::fromUtf8(c.install));
        // Both lists are sorted the same way, so the order in which the folder is read does not
        // matter.
        expected.sort();
        QStringList left = QDir(apps).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.sort();
        EXPECT_EQ(left, expected);
    }
}

TEST(ArchiveInstallerTest, ACopyIsCheckedBeforeItIsUsed)
{
    // A way to fill a folder and the error code the check must give for it, with 0 for no error.
    struct Case
    {
        const char* name;
        std::function<void(const QString& folder)> make;
        int code;
    };
    // The check asks for build 101. A complete copy of another build fails verification, while a
    // copy with a piece missing or a program that cannot run is an install error.
    const Case cases[] = {
        { "sound", [](const QString& f) { makeInstall(f, QStringLiteral("101")); }, 0 },
        { "an older build inside", [](const QString& f) { makeInstall(f, QStringLiteral("99")); },
            UpdateError::verificationFailed },
        { "no build file",
            [](const QString& f) {
                makeInstall(f, QStringLiteral("101"));
                QFile::remove(f + QStringLiteral("/share/lumivane/build"));
            },
            UpdateError::installFailed },
        { "no program",
            [](const QString& f) {
                makeInstall(f, QStringLiteral("101"));
                QFile::remove(f + QStringLiteral("/bin/lumivane"));
            },
            UpdateError::installFailed },
        { "program that may not run",
            [](const QString& f) {
                makeInstall(f, QStringLiteral("101"));
                // The file stays in place and readable but loses its right to run, so looking for
                // its existence alone would not catch this case.
                QFile::setPermissions(
                    f + QStringLiteral("/bin/lumivane"), QFile::ReadOwner | QFile::WriteOwner);
            },
            UpdateError::installFailed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefix prefix;
        // The check takes any folder, so this one stands in for the incoming folder and the prefix
        // needs no installed copy.
        const QTemporaryDir folder;
        c.make(folder.path());
        const std::optional<UpdateError> error
            = ArchiveInstaller::check(folder.path(), prefix.location, QStringLiteral("101"));
        EXPECT_EQ(error ? error->code : 0, c.code);
    }
}

TEST(ArchiveInstallerTest, AnArchiveTarCannotReadIsAnInstallError)
{
    const QTemporaryDir folder;
    QByteArray garbage(100000, 'x');
    QBuffer device(&garbage);
    device.open(QIODevice::ReadOnly);
    // The length given is the true one, so the content alone makes this fail.
    ArchiveUnpacker unpacker(device, garbage.size(), folder.path(), {});
    const std::optional<UpdateError> error = unpacker.waitForFinished();
    // Stops here if there is no error, because the next line reads through the optional.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, UpdateError::installFailed);
}
