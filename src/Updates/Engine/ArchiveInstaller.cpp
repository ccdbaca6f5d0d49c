/*
 * Puts an unpacked copy where the installed one stands, using plain file operations and no state
 * of its own. The caller makes an incoming folder, unpacks into it, has it checked and then
 * switches; each step relies on the one before, and nothing here calls check() on behalf of
 * switchTo(). After the exchange the incoming path holds the replaced copy, which is then renamed
 * to the previous folder. Clean-up finds forgotten folders by the shape of their names, so making
 * and recognising such names must stay in step.
 */
#include "ArchiveInstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Lumivane::ArchiveInstaller {

namespace {

// Shared by makeIncomingFolder() and isIncomingName(); if the two lengths differed, leftovers
// would no longer be recognised and would pile up.
constexpr qsizetype incomingSuffixLength = 6;

UpdateError failure(const QString& why)
{
    return { .code = UpdateError::installFailed, .description = why };
}

// Both paths must exist and lie on one file system, or the kernel refuses and leaves both as they
// were. A plain rename could not replace a folder that has files in it.
bool exchange(const QString& a, const QString& b)
{
    const QByteArray from = QFile::encodeName(a);
    const QByteArray to = QFile::encodeName(b);
    return ::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE)
        == 0;
}

// What makeIncomingFolder() names a folder: the prefix and six letters or digits.
bool isIncomingName(const QString& name, const QString& prefix)
{
    // The length test comes first because it makes the offset below valid: with a prefix of 10
    // characters, just names of 16 go on to the suffix test.
    if (name.size() != prefix.size() + incomingSuffixLength || !name.startsWith(prefix, Qt::CaseSensitive))
        return false;
    return std::all_of(name.cbegin() + prefix.size(), name.cend(),
        [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); });
}

} // namespace

std::optional<QString> makeIncomingFolder(const InstallLocation& location)
{
    QTemporaryDir folder(location.incomingPrefix() + QString(incomingSuffixLength, u'X'));
    if (!folder.isValid())
        return std::nullopt;
    // Without this the folder would be deleted as the local object goes out of scope, before the
    // caller could use it.
    folder.setAutoRemove(false);
    return folder.path();
}

std::optional<UpdateError> check(const QString& folder, const InstallLocation& location, const QString& build)
{
    const QFileInfo program(folder + QStringLiteral("/bin/") + location.programName);
    if (!program.isFile() || !program.isExecutable())
        return failure(QStringLiteral("The update holds no program to run."));
    QFile buildFile(folder + u'/' + InstallLocation::buildFile());
    if (!buildFile.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("The update does not say which build it is."));
    // Trimming lets the file end in a newline; reading stops at 256 bytes, so a wrong file cannot
    // fill memory.
    const QString inside = QString::fromUtf8(buildFile.read(256)).trimmed();
    if (inside != build) {
        return UpdateError { .code = UpdateError::verificationFailed,
            .description = QStringLiteral("The update holds build %1, not the build %2 the feed offers.")
                               .arg(inside, build) };
    }
    return std::nullopt;
}

std::optional<UpdateError> swap(const QString& folder, const InstallLocation& location)
{
    // The unpacked folder is private to its maker; the install it becomes is as readable as the old one.
    QFile::setPermissions(folder, QFileInfo(location.root).permissions());
    if (!exchange(folder, location.root))
        return failure(QStringLiteral("The new copy could not be put in place: %1.")
                           .arg(QString::fromLocal8Bit(std::strerror(errno))));
    return std::nullopt;
}

void setAside(const QString& folder, const InstallLocation& location)
{
    // The root holds the new copy already; the old one only changes its name.
    QDir(location.previousFolder()).removeRecursively();
    // A rename does not replace an existing folder, hence the removal first. If it fails, the old
    // copy keeps its incoming name, and removeLeftovers() finds it by that.
    QDir().rename(folder, location.previousFolder());
}

std::optional<UpdateError> switchTo(const QString& folder, const InstallLocation& location)
{
    // setAside() may run after a successful swap alone; before it, the folder is still the new
    // copy and would be filed away as the old one.
    if (std::optional<UpdateError> failed = swap(folder, location))
        return failed;
    setAside(folder, location);
    return std::nullopt;
}

void removeLeftovers(const InstallLocation& location)
{
    QDir(location.previousFolder()).removeRecursively();
    const QFileInfo prefix(location.incomingPrefix());
    const QDir parent(prefix.absolutePath());
    // Compared by hand: a name filter would read the install's own name as a pattern and ignore case.
    const QString own = prefix.fileName();
    for (const QString& name : parent.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (isIncomingName(name, own))
            QDir(parent.absoluteFilePath(name)).removeRecursively();
    }
}

} // namespace Lumivane::ArchiveInstaller
