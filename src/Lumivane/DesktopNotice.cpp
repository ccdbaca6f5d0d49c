/*
 * Sends notifications over D-Bus without blocking. The number in each valid reply is kept in
 * m_shown and sent with the next call, which makes the service replace the old text.
 */
#include "DesktopNotice.h"

#include "LumivaneCore/Branding.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace Lumivane {

DesktopNotice::DesktopNotice(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{ }

void DesktopNotice::show(const QString& summary, const QString& body)
{
    // The watcher is a child of this object, so destroying the notice before the reply drops the
    // watcher too.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(notifyCall(m_shown, summary, body)), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isValid())
            m_shown = reply.value();
        watcher->deleteLater();
    });
}

QDBusMessage DesktopNotice::notifyCall(uint replaces, const QString& summary, const QString& body)
{
    QDBusMessage notify = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("Notify"));
    // Notify fixes this order and these types; -1 leaves the display time to the service.
    notify << Branding::productName() << replaces << Branding::slug() << summary << body << QStringList()
           << QVariantMap() << -1;
    return notify;
}

} // namespace Lumivane
