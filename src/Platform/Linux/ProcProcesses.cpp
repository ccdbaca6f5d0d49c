#include "ProcProcesses.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace Lumivane {

namespace {

// How long a relaunched program waits at most for the old process to end.
constexpr int exitWaitMilliseconds = 10000;

// Closes every descriptor from 3 on except keep (-1 for none). Async-signal-safe: it runs after fork.
void closeAllBut(int keep, int openLimit)
{
    const auto closeFrom = [openLimit](int first, unsigned last) {
        if (first > int(last))
            return;
        if (::syscall(SYS_close_range, unsigned(first), last, 0U) == 0)
            return;
        const int end = std::min<long>(long(last), long(openLimit) - 1);
        for (int fd = first; fd <= end; ++fd)
            ::close(fd);
    };
    if (keep >= 3) {
        closeFrom(3, unsigned(keep - 1));
        closeFrom(keep + 1, ~0U);
    } else {
        closeFrom(3, ~0U);
    }
}

} // namespace

std::optional<QString> ProcProcesses::programName(qint64 pid) const
{
    if (pid <= 0)
        return std::nullopt;
    const QString folder = QStringLiteral("/proc/%1/").arg(pid);
    QString program = QFile::symLinkTarget(folder + QLatin1String("exe"));
    // A program replaced on disk while it runs (an update) still names its old file.
    program.remove(QRegularExpression(QStringLiteral(" \\(deleted\\)$")));
    QString name = program.isEmpty() ? QString() : QFileInfo(program).fileName();
    if (name.isEmpty()) {
        // Another user's process hides its program file, but not its command name.
        QFile comm(folder + QLatin1String("comm"));
        if (comm.open(QIODevice::ReadOnly))
            name = QString::fromUtf8(comm.readAll()).trimmed();
    }
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

bool ProcProcesses::startAfterExit(const QString& program, qint64 pid, std::chrono::milliseconds delay)
{
    QByteArray path = QFile::encodeName(program);
    if (path.isEmpty())
        return false;
    // Everything the child needs is made before fork: after it only async-signal-safe calls run. The
    // program is its own argument to exec, so nothing in its path is ever read as a command.
    char* const arguments[] = { path.data(), nullptr };
    const int exitWatch = pid > 0 ? int(::syscall(SYS_pidfd_open, pid_t(pid), 0)) : -1;
    const auto pause = std::max<std::chrono::milliseconds::rep>(0, delay.count());
    const timespec wait { time_t(pause / 1000), long(pause % 1000) * 1000000L };
    rlimit files {};
    const int openLimit = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
        ? int(std::min<rlim_t>(files.rlim_cur, 1 << 20))
        : 1 << 16;

    const pid_t child = ::fork();
    if (child < 0) {
        if (exitWatch >= 0)
            ::close(exitWatch);
        return false;
    }
    if (child == 0) {
        // The old process's sockets, device locks and grabs are let go at once, not when the wait ends:
        // only the watch on the old process is kept.
        closeAllBut(exitWatch, openLimit);
        // A session of its own, and a grandchild that the system adopts, so that nobody has to reap it.
        ::setsid();
        if (::fork() != 0)
            ::_exit(0);
        timespec left = wait;
        while (::nanosleep(&left, &left) != 0) { }
        if (exitWatch >= 0) {
            pollfd ended { exitWatch, POLLIN, 0 };
            ::poll(&ended, 1, exitWaitMilliseconds);
            ::close(exitWatch);
        }
        ::execv(arguments[0], arguments);
        ::_exit(127);
    }
    if (exitWatch >= 0)
        ::close(exitWatch);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    return true;
}

void ProcProcesses::quitApplication()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace Lumivane
