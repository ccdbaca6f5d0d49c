#include "RootInstall.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sys/stat.h>

namespace Lumivane::RootInstall {

namespace {

bool onlyRootCanChange(const QString& real)
{
    QString current = real;
    while (true) {
        struct stat status
        {
        };
        if (::lstat(QFile::encodeName(current).constData(), &status) != 0)
            return false;
        const bool rightKind = current == real ? S_ISREG(status.st_mode) : S_ISDIR(status.st_mode);
        if (!rightKind || status.st_uid != 0 || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            return false;
        if (current == QLatin1String("/"))
            return true;
        current = QFileInfo(current).path();
    }
}

} // namespace

Source sourceOf(const QString& path)
{
    // A relative path means another folder in the administrator's shell than here.
    const QString real = QFileInfo(path).isRelative() ? QString() : QFileInfo(path).canonicalFilePath();
    if (real.isEmpty() || !onlyRootCanChange(real))
        return { path, false };
    return { real, true };
}

QString stagingFolder()
{
    return QStringLiteral("/run/lumivane-install");
}

Staging stage(const QList<File>& files)
{
    Staging staging;
    const QString folder = stagingFolder();
    QStringList copies;
    QStringList shows;
    for (const File& file : files) {
        if (file.source.rootOnly) {
            staging.from.append(shellWord(file.source.path));
            continue;
        }
        const QString copy = shellWord(folder + QLatin1Char('/') + file.name);
        // The shell opens the file with the user's rights: a link to a file only root may read gets nothing.
        copies.append(QStringLiteral("sudo tee %1 < %2 > /dev/null").arg(copy, shellWord(file.source.path)));
        if (file.text) {
            // Shown as ^[ and ^M, an escape or carriage return cannot move the cursor over a line.
            shows.append(QStringLiteral("sudo cat -v ") + copy);
        } else {
            // Built from files the user's programs can change: a checksum of it, or of anything beside it,
            // would only show what they made it.
            shows += {
                QStringLiteral("# %1 comes from your own build or install, which your programs could "
                               "have changed;")
                    .arg(file.name),
                QStringLiteral("# nothing here can show that none of them did. Root installs it on that "
                               "trust alone."),
            };
        }
        staging.from.append(copy);
    }
    if (copies.isEmpty())
        return staging;
    staging.show = QStringList { QStringLiteral("sudo install -d -m 0700 ") + folder } + copies + shows;
    staging.cleanUp = QStringList { QStringLiteral("sudo rm -r ") + folder };
    return staging;
}

QString shellWord(const QString& path)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+:@%,=-]+$"));
    if (plain.match(path).hasMatch())
        return path;
    QString quoted = path;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace Lumivane::RootInstall
