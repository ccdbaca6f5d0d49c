#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace Lumivane {

// The installed helper that gives input access the standard way: run as root through pkexec, it copies
// the shipped udev rule into /etc/udev/rules.d, loads the uinput module and reloads udev. It is offered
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

    // Where the pieces are: empty paths for missing ones. `protectedHelper` is whether only root can
    // change the helper.
    struct Location
    {
        QString helper;
        QString pkexec;
        bool protectedHelper = false;
    };

    InputAccessHelper(Location location, Runner runner);

    State state() const;
    const Location& location() const { return m_location; }
    // Runs the helper through pkexec; only in the ready state.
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
    // Runs through QProcess.
    static Runner processRunner();
    // The helper's file name.
    static QString fileName();

private:
    const Location m_location;
    const Runner m_runner;
};

} // namespace Lumivane
