/*
 * Tells where the key helper belongs, which group it runs with and where a copy to install from
 * lies; the first two are build-time constants, the last is looked up on disk at each call.
 */
#include "KeyHelperInstall.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Lumivane::KeyHelperInstall {

QString installedProgram()
{
    return QStringLiteral(LUMIVANE_KEY_HELPER_PATH);
}

QString group()
{
    return QStringLiteral(LUMIVANE_KEY_HELPER_GROUP);
}

QString shippedProgram()
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    // Installed beside the program, or built beside it in the build tree.
    for (const QString& candidate : { QStringLiteral("../libexec/lumivane/lumivane-key-helper"),
             QStringLiteral("../KeyHelper/lumivane-key-helper") }) {
        // Resolved against the program's folder, not the working directory; the installed copy
        // wins when both exist.
        const QFileInfo helper(programFolder.filePath(candidate));
        if (helper.isFile())
            return helper.canonicalFilePath();
    }
    return {};
}

} // namespace Lumivane::KeyHelperInstall
