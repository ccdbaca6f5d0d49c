/*
 * Returns the ID stored in the support folder, or makes a random one and tries to store it for
 * later calls.
 */
#include "ReportInstallID.h"

#include "LumivaneCore/LumivanePaths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>

namespace Lumivane::ReportInstallID {

QString get(const QString& supportFolder)
{
    const QString path = QDir(supportFolder).filePath(QStringLiteral("install-id"));
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QString stored = QString::fromUtf8(file.readAll()).trimmed();
        if (!stored.isEmpty())
            return stored;
    }
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    if (QDir().mkpath(supportFolder)) {
        QSaveFile save(path);
        if (save.open(QIODevice::WriteOnly)) {
            save.write(made.toUtf8());
            // Done before commit, which renames the finished temporary file to its real name.
            LumivanePaths::makePrivate(save);
            save.commit();
        }
    }
    // Returned even when saving failed; the next call then makes a different one.
    return made;
}

} // namespace Lumivane::ReportInstallID
