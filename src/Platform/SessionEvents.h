#pragma once

#include <QObject>
#include <QString>

namespace Lumivane {

// Moments when whatever is on screen must stop being shown to whoever sits at the machine: it is about
// to sleep, the session is locked or switched away from, or the screen saver starts. Each event carries
// the name of the signal or property it came from. Lives on the main thread.
class SessionEvents : public QObject
{
    Q_OBJECT

public:
    // logind: the machine is about to sleep (PrepareForSleep(true)).
    static QString sleeping() { return QStringLiteral("org.freedesktop.login1.Manager.PrepareForSleep"); }
    // logind: the session was asked to lock (the session's Lock signal).
    static QString sessionLock() { return QStringLiteral("org.freedesktop.login1.Session.Lock"); }
    // logind: the session's screen locker reports it is locked (LockedHint became true).
    static QString lockedHint() { return QStringLiteral("org.freedesktop.login1.Session.LockedHint"); }
    // logind: the session stopped being the seat's active one, as when another user switches in.
    static QString sessionInactive() { return QStringLiteral("org.freedesktop.login1.Session.Active"); }
    // The desktop's screen saver started (ActiveChanged(true)), under either of its two names.
    static QString screenSaver() { return QStringLiteral("org.freedesktop.ScreenSaver.ActiveChanged"); }
    static QString gnomeScreenSaver() { return QStringLiteral("org.gnome.ScreenSaver.ActiveChanged"); }

    explicit SessionEvents(QObject* parent = nullptr);
    ~SessionEvents() override;

    // logind: this process's session is the seat's active one, as last heard; true when that cannot be
    // known (no logind, no session found).
    bool isSessionActive() const { return m_sessionActive; }

Q_SIGNALS:
    void occurred(const QString& name);
    // logind: the machine woke from sleep (PrepareForSleep(false)).
    void woke();
    void sessionActiveChanged(bool active);

protected:
    // Notes the session's active state; emits sessionActiveChanged() when it changed.
    void setSessionActive(bool active);

private:
    bool m_sessionActive = true;
};

} // namespace Lumivane
