#include "NoTrayNotice.h"

#include "LumivaneCore/Branding.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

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
    QDBusMessage notify = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("Notify"));
    notify << Branding::productName() << uint(0) << Branding::slug() << summary() << body() << QStringList()
           << QVariantMap() << -1;
    // Nobody waits for the answer.
    bus.asyncCall(notify);
    return true;
}

} // namespace Lumivane
