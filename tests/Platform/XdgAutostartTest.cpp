/*
 * Checks that a program can be set to start at login, and stopped again, through XDG desktop entry
 * files. Each test has its own temporary folder, whose user and system subfolders take the place
 * of the real autostart folders, and an entry in user overrides the one of the same name in
 * system. Registering and unregistering return an optional error text, so EXPECT_FALSE on them
 * means success. Written entries are read back by the helpers here and not by the service, so a
 * mistake in writing cannot be hidden by the same mistake in reading.
 */
#include "Platform/Linux/XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Lumivane;
using State = LoginItemService::State;

namespace {

// The program's path back from an Exec value, undoing the string escapes, the field-code doubling and
// the quoting as a desktop reads them.
QString programFromExec(const QString& exec)
{
    // The layers come off one by one: string escapes, then %%, then the quoting. Four backslashes
    // in the entry become two after this loop and one after the last, which is a single backslash
    // in the path.
    QString unescaped;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (exec.at(i) == QLatin1Char('\\') && i + 1 < exec.size())
            ++i;
        unescaped += exec.at(i);
    }
    unescaped.replace(QLatin1String("%%"), QLatin1String("%"));
    // A value that is not wholly quoted gives an empty string, which matches no program path. The
    // size check keeps a lone quote from counting as both the opening and the closing one.
    if (unescaped.size() < 2 || !unescaped.startsWith(QLatin1Char('"'))
        || !unescaped.endsWith(QLatin1Char('"')))
        return {};
    QString program;
    for (qsizetype i = 1; i + 1 < unescaped.size(); ++i) {
        // The bound keeps a backslash just before the closing quote from escaping it. A bare quote
        // inside would end the argument early, so such a value is not one program and gives an
        // empty string.
        if (unescaped.at(i) == QLatin1Char('\\') && i + 2 < unescaped.size())
            ++i;
        else if (unescaped.at(i) == QLatin1Char('"'))
            return {};
        program += unescaped.at(i);
    }
    return program;
}

// Returns the first line that starts with the key, whatever group it stands in. An unreadable file
// and a missing key both give an empty string.
QString keyOf(const QString& file, const QString& key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return {};
}

class XdgAutostartTest : public testing::Test
{
protected:
    // The user folder is left out here: either the service makes it when registering, or a test
    // makes it before writing an entry of its own.
    void SetUp() override
    {
        root.mkpath(QStringLiteral("system"));
        root.mkpath(QStringLiteral("bin"));
        program = makeProgram(QStringLiteral("lumivane"));
    }

    QString makeProgram(const QString& name)
    {
        const QString path = root.filePath(QStringLiteral("bin/") + name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        // New files are not executable by default, so the bit is set by hand.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Each call gives a fresh service over the same folders, so what an earlier one did can reach
    // it only through the files.
    XdgAutostart autostart(const QString& path)
    {
        return XdgAutostart(
            XdgAutostart::Options { QStringLiteral("lumivane.desktop"), QStringLiteral("Lumivane"), path,
                root.filePath(QStringLiteral("user")), { root.filePath(QStringLiteral("system")) } });
    }

    QString userEntry() const { return root.filePath(QStringLiteral("user/lumivane.desktop")); }

    // Must stay declared before root, which is initialised from its path. The folder and all in it
    // are removed when the fixture goes.
    QTemporaryDir folder;
    QDir root { folder.path() };
    QString program;
};

} // namespace

TEST_F(XdgAutostartTest, RegistersAndUnregistersThroughTheUsersEntry)
{
    XdgAutostart service = autostart(program);
    EXPECT_EQ(service.state(), State::NotRegistered);
    EXPECT_FALSE(service.registerApplication());
    EXPECT_EQ(service.state(), State::Registered);
    EXPECT_EQ(programFromExec(keyOf(userEntry(), QStringLiteral("Exec"))), program);
    EXPECT_EQ(service.settingsUrl(), QUrl::fromLocalFile(root.filePath(QStringLiteral("user"))));

    EXPECT_FALSE(service.unregisterApplication());
    EXPECT_EQ(service.state(), State::NotRegistered);
    EXPECT_FALSE(QFile::exists(userEntry()));
    // Unregistering when nothing is registered is a success, not an error.
    EXPECT_FALSE(service.unregisterApplication());
}

TEST_F(XdgAutostartTest, APathOfAnyCharactersStaysOneProgram)
{
    // The name mixes characters that the layers of an Exec value treat specially with spaces and
    // non-ASCII letters. The \\n here is a backslash and the letter n, not a line break.
    const QString hostile = makeProgram(QStringLiteral("a \"b\" `c` $(touch pwned) 100% \\n ünï"));
    XdgAutostart service = autostart(hostile);
    ASSERT_FALSE(service.registerApplication());
    EXPECT_EQ(programFromExec(keyOf(userEntry(), QStringLiteral("Exec"))), hostile);
    EXPECT_EQ(service.state(), State::Registered);

    // A line break or another control character cannot be written into an entry: refused, not mangled.
    EXPECT_TRUE(autostart(root.filePath(QStringLiteral("bin/two\nlines"))).registerApplication());
    EXPECT_TRUE(autostart(QStringLiteral("relative/lumivane")).registerApplication());
    // Both refusals, of the line break and of the relative path, leave the entry written before
    // them as it was.
    EXPECT_EQ(programFromExec(keyOf(userEntry(), QStringLiteral("Exec"))), hostile);
}

TEST_F(XdgAutostartTest, ReadsTheDesktopsOwnSwitchesAndMissingPrograms)
{
    struct Case
    {
        const char* entry;
        State state;
    };
    // Hidden=true counts as not registered, while the GNOME switch set to false is told apart as
    // RequiresApproval. In the last row Hidden belongs to another group and has no effect.
    const std::vector<Case> cases {
        { "[Desktop Entry]\nType=Application\nExec=lumivane\n", State::Registered },
        { "[Desktop Entry]\nExec=lumivane\nX-GNOME-Autostart-enabled=false\n", State::RequiresApproval },
        { "[Desktop Entry]\nExec=lumivane\nHidden=true\n", State::NotRegistered },
        { "[Desktop Entry]\nExec=lumivane\nTryExec=/nonexistent/lumivane\n", State::NotFound },
        { "[Other Group]\nHidden=true\n[Desktop Entry]\nExec=lumivane\n", State::Registered },
    };
    QDir().mkpath(root.filePath(QStringLiteral("user")));
    for (const Case& c : cases) {
        QFile file(userEntry());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.entry);
        file.close();
        EXPECT_EQ(autostart(program).state(), c.state) << c.entry;
    }
    // Turning on again writes an entry the desktop starts.
    EXPECT_FALSE(autostart(program).registerApplication());
    EXPECT_EQ(autostart(program).state(), State::Registered);
}

TEST_F(XdgAutostartTest, AProgramNameInTryExecIsLookedUpInThePath)
{
    // One program only on PATH, another only in the current folder.
    root.mkpath(QStringLiteral("path"));
    const QString onPath = root.filePath(QStringLiteral("path/lumivane-on-path"));
    QFile::copy(program, onPath);
    QFile(onPath).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    // PATH and the current folder belong to the whole process, so they are saved when this object
    // is built and put back by its destructor. That holds also when an ASSERT returns early, and
    // keeps the change from reaching later tests.
    struct Restore
    {
        QByteArray path = qgetenv("PATH");
        QString current = QDir::currentPath();
        ~Restore()
        {
            QDir::setCurrent(current);
            qputenv("PATH", path);
        }
    } restore;
    // PATH holds this one folder and nothing else, so a program installed on the machine cannot
    // match by chance.
    qputenv("PATH", root.filePath(QStringLiteral("path")).toUtf8());
    QDir::setCurrent(root.filePath(QStringLiteral("bin")));

    // The second row names a program that does exist in the current folder. NotFound shows that a
    // bare name is looked up on PATH alone.
    const struct
    {
        const char* tryExec;
        State state;
    } cases[] = {
        { "lumivane-on-path", State::Registered },
        { "lumivane", State::NotFound },
        { "lumivane-nowhere", State::NotFound },
    };
    QDir().mkpath(root.filePath(QStringLiteral("user")));
    for (const auto& c : cases) {
        QFile file(userEntry());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("[Desktop Entry]\nExec=lumivane\nTryExec=") + c.tryExec + '\n');
        file.close();
        EXPECT_EQ(autostart(program).state(), c.state) << c.tryExec;
    }
}

TEST_F(XdgAutostartTest, TurningOffASystemEntryHidesItForTheUser)
{
    QFile system(root.filePath(QStringLiteral("system/lumivane.desktop")));
    ASSERT_TRUE(system.open(QIODevice::WriteOnly));
    system.write("[Desktop Entry]\nType=Application\nExec=lumivane\n");
    system.close();

    XdgAutostart service = autostart(program);
    EXPECT_EQ(service.state(), State::Registered);
    EXPECT_FALSE(service.unregisterApplication());
    // The system's entry serves all users and stays in place. Turning off therefore writes a user
    // entry marked hidden, where the first test, with no system entry, sees the user's file
    // deleted.
    EXPECT_EQ(keyOf(userEntry(), QStringLiteral("Hidden")), QStringLiteral("true"));
    EXPECT_EQ(service.state(), State::NotRegistered);
    EXPECT_TRUE(system.exists());
    // Registering again has to undo the hidden mark, or the user's entry would go on overriding
    // the system's.
    EXPECT_FALSE(service.registerApplication());
    EXPECT_EQ(service.state(), State::Registered);
}

TEST_F(XdgAutostartTest, AFolderThatCannotBeMadeIsARefusal)
{
    // A plain file stands where the folder should be, so creating the folder fails whatever rights
    // the test runs with.
    QFile blocker(root.filePath(QStringLiteral("user")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto error = autostart(program).registerApplication();
    // Fatal, because the next line reads the text inside the optional.
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->isEmpty());
}
