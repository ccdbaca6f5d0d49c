/*
 * Chooses the program to start at login, preferring the install path fixed at build time.
 */
#include "InstalledProgram.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Lumivane {

QString installedProgram()
{
    return QStringLiteral(LUMIVANE_INSTALLED_PROGRAM);
}

QString loginItemProgram()
{
    // A symbolic link to an executable passes too.
    const QFileInfo installed(installedProgram());
    if (installed.isFile() && installed.isExecutable())
        return installed.filePath();
    return QCoreApplication::applicationFilePath();
}

} // namespace Lumivane
