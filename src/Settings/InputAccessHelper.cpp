/*
 * Finds the helper and pkexec, checks that the helper's whole path belongs to root, and runs it
 * through pkexec as a coroutine. locateAt resolves the path and keeps the result of the first
 * check, and state turns that into whether the helper can be offered. run asks the guard again
 * just before it awaits the runner, then maps the exit code to an outcome. Runner and guard are
 * passed in as functions, so the process and file system steps can be swapped.
 */
#include "InputAccessHelper.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <memory>
#include <sys/stat.h>

namespace Lumivane {

InputAccessHelper::InputAccessHelper(Location location, Runner runner, Guard guard)
    : m_location(std::move(location))
    , m_runner(std::move(runner))
    , m_guard(std::move(guard))
{ }

QString InputAccessHelper::fileName()
{
    return QStringLiteral("lumivane-input-access");
}

InputAccessHelper::State InputAccessHelper::state() const
{
    // The first thing missing decides: with neither pkexec nor a helper the answer is noPkexec.
    if (m_location.pkexec.isEmpty())
        return State::noPkexec;
    if (m_location.helper.isEmpty())
        return State::noHelper;
    if (!m_location.protectedHelper)
        return State::notProtected;
    return State::ready;
}

QStringList InputAccessHelper::arguments(const QString& helper)
{
    return { helper };
}

InputAccessHelper::Outcome InputAccessHelper::outcomeOf(const ProcessResult& result)
{
    if (!result.started)
        return Outcome::couldNotStart;
    // pkexec's own codes: 126 for a prompt the user closed, 127 for no authorisation.
    switch (result.exitCode) {
    case 0:
        return Outcome::done;
    case 126:
        return Outcome::dismissed;
    case 127:
        return Outcome::refused;
    default:
        return Outcome::failed;
    }
}

QCoro::Task<InputAccessHelper::Result> InputAccessHelper::run() const
{
    if (state() != State::ready || !m_runner)
        co_return Result { Outcome::couldNotStart, 0, {} };
    // Checked again now: what was safe at launch may have been replaced since.
    if (!m_guard || !m_guard(m_location.helper))
        co_return Result { Outcome::couldNotStart, 0,
            QStringLiteral("The helper is no longer one that only root can change.") };
    const ProcessResult result = co_await m_runner(m_location.pkexec, arguments(m_location.helper));
    co_return Result { outcomeOf(result), result.exitCode, result.errorOutput.trimmed() };
}

bool InputAccessHelper::onlyRootCanChange(const QList<PathFacts>& chain)
{
    // The chain has to reach "/": one that stops early says nothing about the folders above, and
    // whoever can write to one of those can swap what lies below it.
    if (chain.isEmpty() || chain.constLast().path != QLatin1String("/"))
        return false;
    for (qsizetype i = 0; i < chain.size(); ++i) {
        const PathFacts& facts = chain.at(i);
        const bool rightKind = i == 0 ? facts.regularFile : facts.directory;
        // Mode 0755 has neither write bit of 0022 and passes; 0775 keeps 0020, group write, and
        // fails the whole chain.
        if (!rightKind || facts.owner != 0 || (facts.mode & (S_IWGRP | S_IWOTH)) != 0)
            return false;
    }
    return true;
}

QList<InputAccessHelper::PathFacts> InputAccessHelper::chainOf(const QString& file)
{
    const QString real = QFileInfo(file).canonicalFilePath();
    if (real.isEmpty())
        return {};
    QList<PathFacts> chain;
    QString path = real;
    while (true) {
        struct stat status
        {
        };
        // One unreadable step drops the whole chain, not just its upper part; onlyRootCanChange
        // refuses an empty one.
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            return {};
        // The mask drops the file type bits but keeps set-id and sticky beside the permissions;
        // the type goes into the two flags.
        chain.append({ path, status.st_uid, uint(status.st_mode & 07777), S_ISREG(status.st_mode),
            S_ISDIR(status.st_mode) });
        if (path == QLatin1String("/"))
            break;
        // For "/usr/lib/x" the chain becomes "/usr/lib/x", "/usr/lib", "/usr", "/".
        const QString parent = QFileInfo(path).path();
        path = parent.isEmpty() ? QStringLiteral("/") : parent;
    }
    return chain;
}

InputAccessHelper::Location InputAccessHelper::locate()
{
    // The install puts the helper at a fixed place beside the program's own folder.
    return locateAt(QDir::cleanPath(QCoreApplication::applicationDirPath()
                        + QStringLiteral("/" LUMIVANE_HELPER_FROM_PROGRAM "/") + fileName()),
        QStandardPaths::findExecutable(QStringLiteral("pkexec")));
}

InputAccessHelper::Location InputAccessHelper::locateAt(const QString& path, const QString& pkexec)
{
    Location location;
    location.pkexec = pkexec;
    // Resolved once: what is checked is what pkexec is given, never a link that could be pointed elsewhere.
    const QString real = QFileInfo(path).canonicalFilePath();
    if (!real.isEmpty() && QFileInfo(real).isFile()) {
        location.helper = real;
        location.protectedHelper = rootOnly()(real);
    }
    return location;
}

InputAccessHelper::Guard InputAccessHelper::rootOnly()
{
    return [](const QString& helper) {
        const QList<PathFacts> chain = chainOf(helper);
        // chainOf resolves links, so a first path that differs from the one given means a link now
        // stands somewhere on the way.
        return !chain.isEmpty() && chain.constFirst().path == helper && onlyRootCanChange(chain);
    };
}

InputAccessHelper::Runner InputAccessHelper::processRunner()
{
    return [](QString program, QStringList arguments) -> QCoro::Task<ProcessResult> {
        // Owned by the coroutine's frame, so the process lives across both waits and is deleted on
        // every return.
        const auto process = std::make_unique<QProcess>();
        process->setProgram(program);
        process->setArguments(arguments);
        process->setStandardInputFile(QProcess::nullDevice());
        process->start();
        if (!co_await qCoro(*process).waitForStarted())
            co_return ProcessResult { false, 0, process->errorString() };
        // The user may take their time with the password prompt.
        co_await qCoro(*process).waitForFinished(-1);
        // After a crash there is no exit code to trust; -1 falls to the default case of outcomeOf
        // and counts as failed.
        if (process->exitStatus() != QProcess::NormalExit)
            co_return ProcessResult { true, -1, process->errorString() };
        co_return ProcessResult { true, process->exitCode(),
            QString::fromLocal8Bit(process->readAllStandardError()) };
    };
}

} // namespace Lumivane
