/*
 * Returns fixed phrases without closing punctuation, ready to be placed inside a longer text;
 * nothing is looked up or stored.
 */
#include "PlatformWords.h"

namespace Lumivane::PlatformWords {

QString thisComputer()
{
    return QStringLiteral("this computer");
}

QString thisComputerCapitalized()
{
    return QStringLiteral("This computer");
}

QString desktopSettings()
{
    return QStringLiteral("your desktop's settings");
}

QString fileManager()
{
    return QStringLiteral("your file manager");
}

QString showInFileManager()
{
    return QStringLiteral("Show in File Manager");
}

// Has no article, unlike desktop(), so the surrounding text must supply one where needed.
QString taskbar()
{
    return QStringLiteral("taskbar");
}

QString password()
{
    return QStringLiteral("your password");
}

QString desktop()
{
    return QStringLiteral("the desktop");
}

} // namespace Lumivane::PlatformWords
