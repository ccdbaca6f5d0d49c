#include "SupportFolderLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Lumivane {

namespace {

// Only a folder that nobody else can write to: another user must not hold our lock for us.
bool isPrivateFolder(const QString& folder)
{
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return false;
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 0022) == 0;
}

// The same folder gives the same name however it is written.
QString folderKey(const QString& folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    return QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha256).toHex().left(32));
}

} // namespace

QString SupportFolderLock::pathFor(const QString& supportFolder, const QString& runtimeFolder)
{
    if (isPrivateFolder(runtimeFolder))
        return QDir(runtimeFolder).filePath(QStringLiteral("lumivane-%1.lock").arg(folderKey(supportFolder)));
    return QDir(supportFolder).filePath(QStringLiteral(".running.lock"));
}

SupportFolderLock::SupportFolderLock(const QString& path)
{
    // Not passed on to the programs this one starts, which would hold the lock past its end.
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_fd = fd;
        m_outcome = Outcome::held;
        return;
    }
    m_outcome = errno == EWOULDBLOCK ? Outcome::taken : Outcome::unavailable;
    ::close(fd);
}

SupportFolderLock::~SupportFolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace Lumivane
