#include "Platform/RootInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Lumivane {
namespace {

// The rows a terminal shows for some output: characters overwrite at the cursor, a line feed goes to the
// start of the next row, a carriage return to the start of this one, ESC [ n A up n rows, ESC [ 2 K and
// ESC [ K clear the row (the latter from the cursor); any other escape sequence moves nothing.
QStringList screenOf(const QByteArray& output)
{
    QStringList rows { QString() };
    qsizetype row = 0;
    qsizetype column = 0;
    for (qsizetype i = 0; i < output.size(); ++i) {
        const char c = output.at(i);
        if (c == '\n') {
            ++row;
            column = 0;
            if (row == rows.size())
                rows.append(QString());
        } else if (c == '\r') {
            column = 0;
        } else if (c == '\x1b' && i + 1 < output.size() && output.at(i + 1) == '[') {
            qsizetype end = i + 2;
            while (end < output.size() && (output.at(end) < 0x40 || output.at(end) > 0x7e))
                ++end;
            if (end == output.size())
                break;
            const QByteArray parameter = output.mid(i + 2, end - i - 2);
            const char command = output.at(end);
            if (command == 'A')
                row = std::max<qsizetype>(0, row - std::max(1, parameter.toInt()));
            else if (command == 'K' && parameter == "2")
                rows[row].clear();
            else if (command == 'K')
                rows[row].truncate(column);
            i = end;
        } else {
            QString& text = rows[row];
            if (text.size() <= column)
                text = text.leftJustified(column + 1, u' ');
            text[column] = QLatin1Char(c);
            ++column;
        }
    }
    for (QString& text : rows) {
        while (text.endsWith(u' '))
            text.chop(1);
    }
    if (rows.constLast().isEmpty())
        rows.removeLast();
    return rows;
}

QByteArray shippedRule()
{
    QFile rule(QDir::cleanPath(
        QStringLiteral(LUMIVANE_TEST_DATA_DIR "/../../../packaging/70-lumivane-input.rules")));
    return rule.open(QIODevice::ReadOnly) ? rule.readAll() : QByteArray();
}

// Runs the command that shows a staged text file, without sudo, on the file given in place of its copy.
QByteArray shownBy(const QString& file)
{
    const RootInstall::Staging staging
        = RootInstall::stage({ { { QStringLiteral("/home/u/70-lumivane-input.rules"), false },
            QStringLiteral("70-lumivane-input.rules"), true } });
    const QString copy = RootInstall::stagingFolder() + QStringLiteral("/70-lumivane-input.rules");
    QString command = staging.show.constLast();
    if (!command.startsWith(QStringLiteral("sudo ")) || !command.endsWith(QLatin1Char(' ') + copy))
        return "not a command that shows the copy: " + command.toUtf8();
    command = command.mid(5).replace(copy, RootInstall::shellWord(file));
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), command });
    shell.waitForFinished();
    return shell.readAllStandardOutput();
}

QStringList linesOf(const QByteArray& text)
{
    QStringList lines = QString::fromLatin1(text).split(u'\n');
    if (lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// What the command shows of a text to install is what a terminal shows of it: a line that escapes or a
// carriage return after it would wipe from the screen stays there, with the characters that tried.
TEST(RootInstallTest, TheShownTextLetsNoCharacterHideALine)
{
    const QByteArray clean = shippedRule();
    ASSERT_FALSE(clean.isEmpty());
    const QByteArray run = "RUN+=\"/bin/sh -c 'touch /tmp/owned'\"";
    const qsizetype middle = clean.indexOf("\nSUBSYSTEM") + 1;
    const struct
    {
        const char* what;
        QByteArray rule;
        QStringList shown;
    } cases[] = {
        { "the shipped rule", clean, linesOf(clean) },
        { "a line that a comment of escapes erases and climbs over",
            QByteArray(clean).insert(middle, run + "\n# " + QByteArray("\x1b[2K\x1b[1A").repeated(2) + "\n"),
            linesOf(clean.left(middle))
                + QStringList { QString::fromLatin1(run), QStringLiteral("# ^[[2K^[[1A^[[2K^[[1A") }
                + linesOf(clean.mid(middle)) },
        { "a line that a carriage return writes over",
            QByteArray(clean).insert(middle, run + "\r# " + QByteArray(run.size(), '-') + "\n"),
            linesOf(clean.left(middle))
                + QStringList { QString::fromLatin1(run + "^M# " + QByteArray(run.size(), '-')) }
                + linesOf(clean.mid(middle)) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("70-lumivane-input.rules"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.rule);
        out.close();
        const QByteArray shown = shownBy(file);
        EXPECT_EQ(screenOf(shown), c.shown) << shown.constData();
    }
}

// A program cannot be shown in a way that proves anything: the words say so instead of offering a
// checksum of the same files the user's programs could have changed.
TEST(RootInstallTest, AProgramIsNamedAsTheUsersOwnBuildAndNoChecksumIsOffered)
{
    const RootInstall::Staging staging
        = RootInstall::stage({ { { QStringLiteral("/home/u/build/lumivane-key-helper"), false },
                                   QStringLiteral("lumivane-key-helper"), false },
            { { QStringLiteral("/home/u/70-lumivane-input.rules"), false },
                QStringLiteral("70-lumivane-input.rules"), true } });
    EXPECT_EQ(staging.show,
        QStringList({ QStringLiteral("sudo install -d -m 0700 /run/lumivane-install"),
            QStringLiteral("sudo tee /run/lumivane-install/lumivane-key-helper < "
                           "/home/u/build/lumivane-key-helper > /dev/null"),
            QStringLiteral("sudo tee /run/lumivane-install/70-lumivane-input.rules < "
                           "/home/u/70-lumivane-input.rules > /dev/null"),
            QStringLiteral("# lumivane-key-helper comes from your own build or install, which your programs "
                           "could have changed;"),
            QStringLiteral("# nothing here can show that none of them did. Root installs it on that trust "
                           "alone."),
            QStringLiteral("sudo cat -v /run/lumivane-install/70-lumivane-input.rules") }));
    EXPECT_EQ(staging.from,
        QStringList({ QStringLiteral("/run/lumivane-install/lumivane-key-helper"),
            QStringLiteral("/run/lumivane-install/70-lumivane-input.rules") }));
}

bool setMode(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool setOwner(const QString& path, uid_t owner)
{
    return ::lchown(QFile::encodeName(path).constData(), owner, gid_t(-1)) == 0;
}

// Puts the working folder back when it goes.
class WorkingFolder
{
public:
    explicit WorkingFolder(const QString& folder)
        : m_before(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    ~WorkingFolder() { QDir::setCurrent(m_before); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    QString m_before;
};

// A real chain of folders from / down, which the test changes one step at a time. Only root can make
// folders that only root can change, so it runs as root, in /run.
class RootInstallChainTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root, to make folders only root can change";
        ASSERT_TRUE(top.isValid());
        ASSERT_TRUE(QDir(top.path()).mkpath(QStringLiteral("a/b")));
        ASSERT_TRUE(setMode(top.filePath(QStringLiteral("a")), 0755));
        ASSERT_TRUE(setMode(top.filePath(QStringLiteral("a/b")), 0755));
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.close();
        ASSERT_TRUE(setMode(file(), 0644));
        if (!RootInstall::sourceOf(file()).rootOnly)
            GTEST_SKIP() << "/run, or a folder above it, is not root's alone here";
    }

    QString file() const { return top.filePath(QStringLiteral("a/b/rule")); }

    QTemporaryDir top { QStringLiteral("/run/lumivane-test-XXXXXX") };
};

TEST_F(RootInstallChainTest, AFileIsRootsOnlyWhileNoFolderOnItsWayIsAnyoneElses)
{
    const QString a = top.filePath(QStringLiteral("a"));
    const QString b = top.filePath(QStringLiteral("a/b"));
    const struct
    {
        const char* what;
        QString path;
        mode_t mode;
        uid_t owner;
        bool rootOnly;
    } cases[] = {
        { "as made", file(), 0644, 0, true },
        { "read-only for everyone", file(), 0444, 0, true },
        { "the file writable by its group", file(), 0664, 0, false },
        { "the file writable by others", file(), 0646, 0, false },
        { "the file another user's", file(), 0644, 1000, false },
        { "its folder writable by its group", b, 0775, 0, false },
        { "its folder writable by others, sticky", b, 01777, 0, false },
        { "its folder another user's", b, 0755, 1000, false },
        { "a folder above writable by its group", a, 0775, 0, false },
        { "a folder above another user's", a, 0755, 1000, false },
        { "the top folder writable by its group", top.path(), 0770, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        struct stat before
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(c.path).constData(), &before), 0);
        ASSERT_TRUE(setMode(c.path, c.mode));
        ASSERT_TRUE(setOwner(c.path, c.owner));
        const RootInstall::Source source = RootInstall::sourceOf(file());
        ASSERT_TRUE(setOwner(c.path, 0));
        ASSERT_TRUE(setMode(c.path, before.st_mode & 07777));
        EXPECT_EQ(source.rootOnly, c.rootOnly);
        EXPECT_EQ(source.path, file());
    }
    EXPECT_FALSE(RootInstall::sourceOf(b).rootOnly) << "a folder is not a file to install";
    EXPECT_FALSE(RootInstall::sourceOf(top.filePath(QStringLiteral("a/b/missing"))).rootOnly);
}

// A link is followed to the file it names, and root installs from that file's own path: the link, in a
// folder that others can change, could name another file by the time root reads it.
TEST_F(RootInstallChainTest, ALinkIsJudgedAndNamedByTheFileItLeadsTo)
{
    const QString open = top.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_TRUE(setMode(open, 0775));
    const QString link = open + QStringLiteral("/rule");
    ASSERT_TRUE(QFile::link(file(), link));
    const RootInstall::Source source = RootInstall::sourceOf(link);
    EXPECT_TRUE(source.rootOnly);
    EXPECT_EQ(source.path, file());

    // And to a file in a folder others can change, refused.
    const QString planted = open + QStringLiteral("/planted");
    QFile out(planted);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();
    ASSERT_TRUE(setMode(planted, 0644));
    const QString toPlanted = top.filePath(QStringLiteral("a/b/to-planted"));
    ASSERT_TRUE(QFile::link(planted, toPlanted));
    EXPECT_EQ(RootInstall::sourceOf(toPlanted).rootOnly, false);
    EXPECT_EQ(RootInstall::sourceOf(toPlanted).path, toPlanted);
}

// A relative path names a file from the administrator's working folder, which need not be this one.
TEST_F(RootInstallChainTest, ARelativePathIsNeverRootsOnly)
{
    const WorkingFolder here(top.filePath(QStringLiteral("a/b")));
    for (const QString& relative : { QStringLiteral("rule"), QStringLiteral("../b/rule") }) {
        SCOPED_TRACE(qPrintable(relative));
        const RootInstall::Source source = RootInstall::sourceOf(relative);
        EXPECT_FALSE(source.rootOnly);
        EXPECT_EQ(source.path, relative);
    }
}

} // namespace
} // namespace Lumivane
