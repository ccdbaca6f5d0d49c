/*
 * Checks ProcProcesses against real child processes: finding a program's name from a process id,
 * and starting a program once a given process has ended. The tests run helpers such as sleep
 * through QProcess, write small shell scripts into temporary folders, and read the files those
 * scripts leave behind to learn whether and how they ran. The program started runs on its own, so
 * its effects are polled for up to a deadline.
 */
#include "Platform/Linux/ProcProcesses.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace {

// Polls every 20 ms for up to 15 seconds. The check runs once more after the deadline, so a
// condition that came true during the last sleep still counts.
bool eventually(const std::function<bool()>& check)
{
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (check())
            return true;
        QThread::msleep(20);
    }
    return check();
}

} // namespace

TEST(ProcProcesses, NamesTheProgramOfAProcess)
{
    ProcProcesses processes;
    EXPECT_EQ(processes.programName(QCoreApplication::applicationPid()),
        QFileInfo(QCoreApplication::applicationFilePath()).fileName());

    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), { QStringLiteral("30") });
    ASSERT_TRUE(sleeper.waitForStarted());
    // The name can be compared at once because waitForStarted() returns only after the child has
    // become sleep; just after the fork it would still be a copy of this test program.
    EXPECT_EQ(processes.programName(sleeper.processId()), QStringLiteral("sleep"));
    sleeper.kill();
    sleeper.waitForFinished();

    EXPECT_FALSE(processes.programName(sleeper.processId()));
    EXPECT_FALSE(processes.programName(0));
    EXPECT_FALSE(processes.programName(-1));
    // Linux hands out process ids far below this number, so no process can have it.
    EXPECT_FALSE(processes.programName(std::numeric_limits<qint32>::max()));
}

TEST(ProcProcesses, StartsAProgramWhosePathLooksLikeCommandsAsThatProgram)
{
    QTemporaryDir folder;
    const QDir root(folder.path());
    // Each of these characters is legal in a Linux file name, and without a slash they make one
    // folder. A shell that read the path as text would run the touch commands and leave pwned
    // files.
    const QString hostileFolder = QStringLiteral("app \"x\" $(touch pwned) `touch pwned2`; touch pwned3");
    ASSERT_TRUE(root.mkpath(hostileFolder));
    const QString program = root.filePath(hostileFolder + QStringLiteral("/Lumivane's \"app\""));
    const QString marker = root.filePath(QStringLiteral("started"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes the path it was started by, without a newline, so the file can be compared
    // with the program path as a whole. arg() fills in %1 and leaves %s for printf.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$0\" > '%1'\n").arg(marker).toUtf8());
    // Closing writes out the buffered text, and Linux refuses to run a file that is still open for
    // writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A process that has already ended is not waited for.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForFinished());

    ProcProcesses processes;
    ASSERT_TRUE(processes.startAfterExit(program, ended.processId(), 0ms));
    // The size is checked, not just the file's existence: the shell creates the file empty before
    // printf fills it.
    ASSERT_TRUE(eventually([&] { return QFileInfo(marker).size() > 0; }));
    QFile started(marker);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(started.readAll()), program);
    // The touch commands use relative names, so their files would land in the working directory of
    // whatever ran them. Both the temporary folder and the test's own directory are searched.
    for (const char* name : { "pwned", "pwned2", "pwned3" }) {
        EXPECT_FALSE(QFile::exists(root.filePath(QLatin1String(name))));
        EXPECT_FALSE(QFile::exists(QDir::current().filePath(QLatin1String(name))));
    }
}

TEST(ProcProcesses, WaitsForTheOldProcessToEnd)
{
    QTemporaryDir folder;
    const QString marker = QDir(folder.path()).filePath(QStringLiteral("started"));
    const QString program = QDir(folder.path()).filePath(QStringLiteral("relaunched"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess old;
    old.start(QStringLiteral("sleep"), { QStringLiteral("30") });
    ASSERT_TRUE(old.waitForStarted());
    ProcProcesses processes;
    ASSERT_TRUE(processes.startAfterExit(program, old.processId(), 0ms));
    // The new program has not run while the old process lives; it runs once the old one ends.
    QThread::msleep(300);
    // An absence cannot be polled for, so the pause gives a program started too early the time to
    // leave its marker.
    EXPECT_FALSE(QFile::exists(marker));
    old.kill();
    // Collects the killed child. Until then it stays a zombie and its process id still exists.
    old.waitForFinished();
    EXPECT_TRUE(eventually([&] { return QFile::exists(marker); }));
}

TEST(ProcProcesses, LetsGoOfTheOldProcessDescriptorsWhileItWaits)
{
    QProcess old;
    old.start(QStringLiteral("sleep"), { QStringLiteral("30") });
    ASSERT_TRUE(old.waitForStarted());

    // The write end stands for any socket or device the old process holds: once the old process lets go
    // of it, nobody else may keep it open.
    int ends[2];
    // The pipe is made before the helper starts, so the helper inherits both ends. O_CLOEXEC
    // closes them only when a child runs another program; one that has merely forked keeps them.
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ProcProcesses processes;
    ASSERT_TRUE(processes.startAfterExit(QStringLiteral("/bin/true"), old.processId(), 0ms));
    ::close(ends[1]);

    // A pipe reports POLLHUP once its last write end is closed, whether or not it was asked for.
    // The old process is still alive here, so a copy kept by the waiting helper would make poll()
    // run out its five seconds and return 0.
    pollfd readEnd { ends[0], POLLIN, 0 };
    const int ready = ::poll(&readEnd, 1, 5000);
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(readEnd.revents & POLLHUP) << "the waiting helper still holds the old process's descriptors";
    ::close(ends[0]);
    old.kill();
    old.waitForFinished();
}
