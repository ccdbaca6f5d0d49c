#pragma once

#include "DeviceAuthenticating.h"
#include "FlightRecorder.h"
#include "Platform/Clock.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace Lumivane {

class SessionEvents;

// Decides whether the activity log may be shown now. The owner unlocks it; it stays unlocked while its
// window is open and for a grace period after the window closes, and locks at once when the machine
// sleeps, the session locks or is switched away from, or the screen saver starts. Turning the protection
// off asks the owner too. Every time of the lock is on the clock's boot time, which counts time asleep
// and cannot be set back, so changing the date never stretches the grace period.
//
// Lives on the main thread; the checks are coroutines that resume there.
class LogLock : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool required READ required WRITE setRequired NOTIFY requiredChanged)
    Q_PROPERTY(double grace READ grace WRITE setGrace NOTIFY graceChanged)
    Q_PROPERTY(bool isUnlocked READ isUnlocked NOTIFY isUnlockedChanged)
    Q_PROPERTY(QString warning READ warning NOTIFY warningChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool authenticating READ authenticating NOTIFY authenticatingChanged)

public:
    // What the owner is asked to confirm.
    static QString unlockReason();
    static QString turnOffReason();
    // The session events that lock the log, in order.
    static QStringList lockNames();
    // The system's action for each reason, as packaging/org.lumivane.activity-log.policy declares them.
    static QHash<QString, QString> ownerActions();

    LogLock(std::unique_ptr<DeviceAuthenticating> authenticator, const Clock& clock,
        FlightRecorder& recorder = FlightRecorder::shared(), QObject* parent = nullptr);
    ~LogLock() override;

    // The lock of the process, asking through polkit, on the machine's clock.
    static LogLock& shared();

    // The log asks for the owner before it is shown. Turning it on locks at once.
    bool required() const { return m_required; }
    void setRequired(bool required);
    // Seconds the log stays unlocked after its window closes; applies from the next re-evaluation.
    double grace() const { return m_grace; }
    void setGrace(double seconds);

    bool isUnlocked() const { return m_isUnlocked; }
    // A standing warning (no owner check possible); empty when there is none.
    QString warning() const { return m_warning; }
    // What the last failed attempt tells the user; empty when there is nothing to tell.
    QString message() const { return m_message; }
    // An owner check is on screen.
    bool authenticating() const { return m_authenticating; }

    // Why no owner check is possible here; nothing when one is.
    std::optional<QString> unavailableReason() const;
    // Why no check can unlock the log here (it stays shut); nothing when one can.
    std::optional<QString> refusalReason() const;

    // Locks at once; `reason` is recorded (a word, or the session event's name).
    void lockNow(const QString& reason);
    // Re-evaluates the state; a grace period that ran out is noticed here.
    void update();

    // Whether the log may be shown now; asks the owner when needed.
    QCoro::Task<bool> unlock();
    // Starts unlock() when the window is open, the log is locked, no check is on screen, no link opened
    // it since the owner last asked, and a check could unlock it.
    void askIfLocked();
    // The log is being opened by a link, which any program can send: the owner check starts only when the
    // owner asks for it (unlock(), the Unlock button), never by itself.
    void waitForUnlockPress();
    // Whether the protection may be turned off; always asks the owner while it is on. Does not change
    // required(): the caller turns the setting off on true.
    QCoro::Task<bool> authorizeTurningOff();

    void windowOpened();
    // The window closed; a second report of the same close changes nothing.
    void windowClosed();

    // Locks on each of lockNames() that the events report, replacing an earlier registration.
    void observe(SessionEvents& events);

Q_SIGNALS:
    void requiredChanged();
    void graceChanged();
    void isUnlockedChanged();
    void warningChanged();
    void messageChanged();
    void authenticatingChanged();

private:
    // The check's result, with an unavailable check that gives the user nothing to read counted as
    // failed: the log never opens without saying why.
    QCoro::Task<DeviceAuthResult> check(QString reason);
    void setUnlocked(bool unlocked);
    void setWarning(const QString& warning);
    void setMessage(const QString& message);
    void setAuthenticating(bool authenticating);

    bool m_required = true;
    double m_grace = 300;
    bool m_isUnlocked = false;
    QString m_warning;
    QString m_message;
    bool m_authenticating = false;
    const std::unique_ptr<DeviceAuthenticating> m_authenticator;
    const Clock& m_clock;
    FlightRecorder& m_recorder;
    std::optional<Clock::Duration> m_unlockedAt;
    std::optional<Clock::Duration> m_closedAt;
    bool m_windowOpen = false;
    bool m_waitingForPress = false;
    qint64 m_generation = 0;
    std::vector<QMetaObject::Connection> m_observers;
};

} // namespace Lumivane
