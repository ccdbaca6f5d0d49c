/*
 * Builds a notification whose texts take the product name from Branding, and sends it over the
 * caller's D-Bus connection when no tray is present.
 */
#include "NoTrayNotice.h"

#include "DesktopNotice.h"
#include "LumivaneCore/Branding.h"

#include <QDBusPendingCall>

namespace Lumivane {

QString NoTrayNotice::summary()
{
    return Branding::productName() + QStringLiteral(" is running without a tray icon");
}

QString NoTrayNotice::body()
{
    return QStringLiteral("This desktop shows no tray for its icon. Start %1 again to open its Settings; "
                          "the icon comes if a tray starts later.")
        .arg(Branding::productName());
}

bool NoTrayNotice::postUnlessTray(bool trayPresent, const QDBusConnection& bus)
{
    if (trayPresent)
        return false;
    // Nobody waits for the answer.
    bus.asyncCall(DesktopNotice::notifyCall(0, summary(), body()));
    // True means the call was sent, not that a notification appeared.
    return true;
}

} // namespace Lumivane
