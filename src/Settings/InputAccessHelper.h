#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace Lumivane {

// The installed helper that gives input access the standard way: run as root through pkexec, it installs
// the key helper set-user-id root and set-group-id in its root-owned folder, copies the shipped udev rule
// into /etc/udev/rules.d, loads the uinput module and reloads udev. It is offered
// only where nobody but root can change it, so that nothing the user's own processes could edit is ever
// run as root.
class InputAccessHelper
{
public:
    // One file or folder on the way from the helper up to "/", as lstat sees it.
    struct PathFacts
    {
        QString path;
        uint owner = 0;
        // The permission bits.
        uint mode = 0;
        bool regularFile = false;
        bool directory = false;

        friend bool operator==(const PathFacts&, const PathFacts&) = default;
    };

    enum class State
    {
        ready,
        // No pkexec on this system.
        noPkexec,
        // No helper where an install puts it.
        noHelper,
        // A helper the user could change: a build tree or a prefix the user owns.
        notProtected,
    };

    enum class Outcome
    {
        done,
        // The password prompt was closed.
        dismissed,
        // Polkit did not allow it.
        refused,
        failed,
        couldNotStart,
    };

    struct ProcessResult
    {
        bool started = false;
        int exitCode = 0;
        QString errorOutput;
    };

    struct Result
    {
        Outcome outcome = Outcome::done;
        int exitCode = 0;
        QString errorOutput;
    };

    // Runs a program with its arguments, no shell between, and answers when it has ended.
    using Runner = std::function<QCoro::Task<ProcessResult>(QString program, QStringList arguments)>;
    // Whether only root can change the helper at this path, as the file system says now.
    using Guard = std::function<bool(const QString& helper)>;

    // Where the pieces are: empty paths for missing ones. `helper` is the helper's real path, links
    // resolved; `protectedHelper` is whether only root could change it when it was found.
    struct Location
    {
        QString helper;
        QString pkexec;
        bool protectedHelper = false;
    };

    InputAccessHelper(Location location, Runner runner, Guard guard = rootOnly());

    State state() const;
    const Location& location() const { return m_location; }
    // Runs the helper through pkexec; only in the ready state, and only when the guard, asked just before,
    // still finds the helper safe.
    QCoro::Task<Result> run() const;

    // The helper file first, then each folder above it up to "/": all owned by root, none writable by
    // group or others, the helper a regular file and the rest folders.
    static bool onlyRootCanChange(const QList<PathFacts>& chain);
    // The chain of the file's real path (symbolic links resolved), read from the file system; empty when
    // the file is missing.
    static QList<PathFacts> chainOf(const QString& file);
    // pkexec's argument list for the helper.
    static QStringList arguments(const QString& helper);
    static Outcome outcomeOf(const ProcessResult& result);
    // Where this program's install put the helper, and pkexec on the search path.
    static Location locate();
    // The helper named by `path`, resolved once to its real path and checked there.
    static Location locateAt(const QString& path, const QString& pkexec);
    // The guard that reads the file system: the path is the helper's real path (no link on the way) and
    // onlyRootCanChange holds for its chain.
    static Guard rootOnly();
    // Runs through QProcess.
    static Runner processRunner();
    // The helper's file name.
    static QString fileName();

private:
    const Location m_location;
    const Runner m_runner;
    const Guard m_guard;
};

} // namespace Lumivane
