/*
 * Picks user-facing sentences by whether the desktop shows a tray, and fills in the product name
 * and the platform's own words when called. Nothing is cached or stored: apart from those words,
 * the flag alone decides the text, so callers pass the same value for every sentence shown
 * together.
 */
#include "TrayWords.h"

#include "Branding.h"
#include "PlatformWords.h"

namespace Lumivane::TrayWords {

QString slidersBody(bool tray)
{
    const QString start = tray
        ? QStringLiteral("Open %1 from its icon in the tray and drag one.")
        : QStringLiteral("Start %1 again for its Settings and drag one under Displays.");
    // Each half is filled before the two are joined, because both number their placeholder %1; a
    // single arg() on the joined text would put the product name where the computer's word
    // belongs.
    return start.arg(Branding::productName())
        + QStringLiteral(" Its presets set every display and %1's sound in one click; make your own in "
                         "Settings, Presets.")
              .arg(PlatformWords::thisComputer());
}

QString whereItLivesCaption(bool tray)
{
    // The two-argument arg() fills %1 and %2 in one pass, so a percent sequence inside the product
    // name is not taken for a placeholder.
    if (tray)
        return QStringLiteral("%1 lives in the tray. Its %2 entry opens Settings, and you can hide it there.")
            .arg(Branding::productName(), PlatformWords::taskbar());
    return QStringLiteral("This desktop shows no tray, so %1 runs without an icon. Starting it again opens "
                          "Settings.")
        .arg(Branding::productName());
}

QString whereItLivesBody(bool tray)
{
    if (tray)
        return QStringLiteral(
            "Click it for the sliders. It also opens [Settings](lumivane://settings/general), "
            "and this walkthrough under [Welcome & Permissions](lumivane://welcome/welcome).");
    return QStringLiteral("A notification says so soon after it starts. Settings has the sliders under "
                          "[Displays](lumivane://settings/displays) and Quit under "
                          "[General](lumivane://settings/general); Ctrl+Q there quits too.");
}

QString startingUpCaption(bool tray)
{
    return tray ? QStringLiteral("It lives in the tray, so most people start it at login.")
                : QStringLiteral("It runs in the background, so most people start it at login.");
}

QString presenceCaption(bool tray)
{
    if (tray)
        return QStringLiteral("The tray icon stays either way.");
    return QStringLiteral("This desktop shows no tray: start %1 again to open Settings.")
        .arg(Branding::productName());
}

// Takes no tray flag, since the sentence holds either way.
QString quitNote()
{
    return QStringLiteral("%1 runs on when its windows close. Quit ends it, as Ctrl+Q does.")
        .arg(Branding::productName());
}

} // namespace Lumivane::TrayWords
