/*
 * Asks the file manager over D-Bus, without waiting, to show the folder, and hands the folder's
 * address to a fallback when the bus is not connected or the call ends in an error. The shorter
 * overloads only choose the fallback.
 */
#include "PanelSupportFolder.h"

#include "LumivaneCore/ExternalOpen.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QPointer>

namespace Lumivane::PanelSupportFolder {

void reveal(
    const QString& folder, QObject* context, std::function<void(const QUrl&)> fallback, QDBusConnection bus)
{
    const QUrl url = QUrl::fromLocalFile(folder);
    if (!bus.isConnected()) {
        fallback(url);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << QStringList { url.toString() } << QString();
    // The watcher belongs to the context and goes with it, in which case the fallback does not
    // run. A call unanswered for 5000 milliseconds ends as an error.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), context);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, context, [watcher, url, fallback = std::move(fallback)] {
            // Deleted later, since the watcher is still sending this signal and its reply is read
            // next.
            watcher->deleteLater();
            if (QDBusPendingReply<>(*watcher).isError())
                fallback(url);
        });
}

void reveal(const QString& folder, QObject* context)
{
    reveal(folder, context, [](const QUrl& url) { QDesktopServices::openUrl(url); });
}

void reveal(const QString& folder, QObject* context, std::function<void()> failed)
{
    reveal(folder, context,
        [context, failed = std::move(failed)](const QUrl& url) { ExternalOpen::open(url, context, failed); });
}

} // namespace Lumivane::PanelSupportFolder
