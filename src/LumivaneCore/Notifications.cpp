/*
 * Creates the application's single hub on first use, puts it on the application's thread, and
 * carries each posted notification there before the signal goes out.
 */
#include "Notifications.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace Lumivane {

Notifications::Notifications(QObject* parent)
    : QObject(parent)
{ }

Notifications& Notifications::shared()
{
    static Notifications hub;
    // Lives on the main thread whichever thread asks first.
    static const bool onMainThread = [] {
        // Runs once: without an application object at that moment, the hub stays on its creating
        // thread.
        if (QCoreApplication* application = QCoreApplication::instance();
            application && hub.thread() != application->thread())
            hub.moveToThread(application->thread());
        return true;
    }();
    Q_UNUSED(onMainThread);
    return hub;
}

void Notifications::post(const QString& name, const QVariant& object, const QVariantMap& userInfo)
{
    if (QThread::currentThread() == thread()) {
        Q_EMIT posted(name, object, userInfo);
        return;
    }
    // The lambda copies its arguments, because the caller's references may be gone when the hub's
    // event loop runs it.
    QMetaObject::invokeMethod(
        this, [this, name, object, userInfo] { Q_EMIT posted(name, object, userInfo); },
        Qt::QueuedConnection);
}

} // namespace Lumivane
