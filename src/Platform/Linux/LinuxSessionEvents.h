#pragma once

#include "SessionEvents.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QVariantMap>
#include <chrono>

namespace Lumivane {

// Session events from logind on the system bus (sleep, and the lock, locked hint and active state of
// this process's session) and from the screen saver on the session bus. Starts watching at once; the
// logind session is looked up without blocking, and its events count from when it has been found; the
// look-up ends once the session's active state has been read. A signal of the wrong shape is ignored.
class LinuxSessionEvents final : public SessionEvents
{
    Q_OBJECT

public:
    LinuxSessionEvents(QDBusConnection systemBus, QDBusConnection sessionBus,
        std::chrono::milliseconds callTimeout, QObject* parent = nullptr);
    ~LinuxSessionEvents() override;

    // The logind session being watched; empty while it is looked up or when none was found.
    QString sessionPath() const { return m_sessionPath; }
    // The session is still being looked up.
    bool lookingUp() const { return m_lookingUp; }

Q_SIGNALS:
    // The look-up ended, with the session found or an empty path.
    void lookedUp(const QString& sessionPath);

private Q_SLOTS:
    void prepareForSleep(bool starting);
    void sessionLocked();
    void sessionPropertiesChanged(
        const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void screenSaverChanged(bool active);
    void gnomeScreenSaverChanged(bool active);

private:
    QCoro::Task<> findSession();
    QCoro::Task<QString> userDisplaySession();
    void watchSession(const QString& path);
    // Reads whether the watched session is the seat's active one now.
    QCoro::Task<> readActive();

    QDBusConnection m_systemBus;
    QDBusConnection m_sessionBus;
    std::chrono::milliseconds m_timeout;
    QString m_sessionPath;
    bool m_lookingUp = true;
    // Changes of the session's active state heard so far.
    int m_activeChanges = 0;
};

} // namespace Lumivane
