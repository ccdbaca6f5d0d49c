#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

namespace Lumivane {

// One notification of the application's on the desktop's notification service
// (org.freedesktop.Notifications), which each new text replaces, so repeated results do not pile up.
// Without a notification service nothing shows.
class DesktopNotice final : public QObject
{
    Q_OBJECT

public:
    explicit DesktopNotice(QDBusConnection bus, QObject* parent = nullptr);

    void show(const QString& summary, const QString& body);

    // The call that shows a notification, in place of the one numbered `replaces` (0 for none).
    static QDBusMessage notifyCall(uint replaces, const QString& summary, const QString& body);

private:
    QDBusConnection m_bus;
    // The service's number for the notification shown last; 0 before it answers.
    uint m_shown = 0;
};

} // namespace Lumivane
