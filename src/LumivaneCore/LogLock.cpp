/*
 * Keeps the activity log shut until the owner confirms. Window reports, session events, setting
 * changes and owner checks change the inputs, and update() works out from them whether the log is
 * open. The owner checks are coroutines, so other calls can run while a prompt waits. For that
 * reason unlock() compares a generation number afterwards, and both it and authorizeTurningOff()
 * make sure the object still exists before touching a member.
 */
#include "LogLock.h"

#include "OwnerAuthenticator.h"
#include "Platform/Linux/PolkitOwnerCheck.h"
#include "Platform/SessionEvents.h"
#include "Platform/StartTask.h"
#include "ProcessClock.h"

#include <QDBusConnection>
#include <QPointer>
#include <chrono>

namespace Lumivane {

namespace {

// How long a person may take at the prompt before the check gives up and takes the prompt away.
constexpr std::chrono::milliseconds promptTimeout = std::chrono::minutes(5);
constexpr std::chrono::milliseconds lookUpTimeout = std::chrono::seconds(2);

// Recorded as the reason, and also compared in lockNow() to tell a locking by the setting from the
// others.
const QString turnedOn = QStringLiteral("turned_on");

} // namespace

QString LogLock::unlockReason()
{
    return QStringLiteral("show your Activity Log");
}

QString LogLock::turnOffReason()
{
    return QStringLiteral("stop asking before it shows your Activity Log");
}

QStringList LogLock::lockNames()
{
    return { SessionEvents::sleeping(), SessionEvents::sessionLock(), SessionEvents::lockedHint(),
        SessionEvents::sessionInactive(), SessionEvents::screenSaver(), SessionEvents::gnomeScreenSaver() };
}

// Keyed by the same functions whose texts are passed to check(), so a reworded reason still finds
// its action.
QHash<QString, QString> LogLock::ownerActions()
{
    // polkit shows the action's own message and takes no other text from an unprivileged caller, so
    // each reason has an action of its own.
    return { { unlockReason(), QStringLiteral("org.lumivane.activity-log.show") },
        { turnOffReason(), QStringLiteral("org.lumivane.activity-log.stop-asking") } };
}

// The authenticator is owned; the clock and the recorder are held by reference and must outlive
// the lock.
LogLock::LogLock(std::unique_ptr<DeviceAuthenticating> authenticator, const Clock& clock,
    FlightRecorder& recorder, QObject* parent)
    : QObject(parent)
    , m_authenticator(std::move(authenticator))
    , m_clock(clock)
    , m_recorder(recorder)
{ }

LogLock::~LogLock() = default;

LogLock& LogLock::shared()
{
    // Constructed before the lock that is built on it and, as statics go in reverse order,
    // destroyed after it.
    static PolkitOwnerCheck check(QDBusConnection::systemBus(), promptTimeout, lookUpTimeout);
    static LogLock lock(std::make_unique<OwnerAuthenticator>(check, ownerActions()), processClock());
    return lock;
}

void LogLock::setRequired(bool required)
{
    if (required == m_required)
        return;
    m_required = required;
    Q_EMIT requiredChanged();
    // Going through lockNow() drops an earlier unlock and outdates a prompt still on screen.
    // Turning off needs only update(), which opens the log whenever it is not required.
    if (required)
        lockNow(turnedOn);
    else
        update();
}

void LogLock::setGrace(double seconds)
{
    if (seconds == m_grace)
        return;
    m_grace = seconds;
    Q_EMIT graceChanged();
}

std::optional<QString> LogLock::unavailableReason() const
{
    return m_authenticator->unavailableReason();
}

std::optional<QString> LogLock::refusalReason() const
{
    return m_authenticator->refusalReason();
}

void LogLock::update()
{
    bool open = !m_required;
    if (!open && m_unlockedAt) {
        // A recorded close while the window is open means it has just been reopened: the grace is
        // tested first, and the close is cleared below only if it still holds.
        if (m_windowOpen && !m_closedAt) {
            open = true;
        } else {
            // With a grace of 300, a window closed at 1000 seconds leaves the log open at 1299 and
            // shut at 1300. With no close recorded, the time counts from the unlock.
            const Clock::Duration elapsed = m_clock.bootTime() - m_closedAt.value_or(*m_unlockedAt);
            // A grace that is not a number keeps nothing open.
            open = std::chrono::duration<double>(elapsed).count() < m_grace;
        }
    }
    // Forgetting both times makes the expiry final: opening the window later cannot revive the old
    // unlock.
    if (m_required && !open) {
        m_unlockedAt.reset();
        m_closedAt.reset();
    } else if (open && m_windowOpen) {
        // The log is open with its window showing, so a running countdown is cancelled; the next
        // close starts a new one.
        m_closedAt.reset();
    }
    setUnlocked(open);
}

void LogLock::lockNow(const QString& reason)
{
    // Outdates an unlock() still waiting for its answer. It is raised even when the log is already
    // shut, since that is just when a prompt may be up.
    ++m_generation;
    // Read before update() changes it. The record is left out only when turning the setting on
    // found the log already shut.
    const bool wasUnlocked = m_isUnlocked;
    m_unlockedAt.reset();
    m_closedAt.reset();
    setWarning({});
    setMessage({});
    update();
    if (wasUnlocked || reason != turnedOn)
        m_recorder.record(QStringLiteral("loglock.locked"), { { QStringLiteral("why"), reason } });
}

QCoro::Task<DeviceAuthResult> LogLock::check(QString reason)
{
    DeviceAuthResult result = co_await m_authenticator->authenticate(std::move(reason));
    // Both callers go ahead on unavailable and show its text as the warning, so an empty text has
    // to count as failed.
    if (result.kind() == DeviceAuthResult::Kind::unavailable && result.text().isEmpty())
        co_return DeviceAuthResult::failed();
    co_return result;
}

void LogLock::waitForUnlockPress()
{
    // Holds askIfLocked() back until the next unlock(), which clears it.
    m_waitingForPress = true;
}

QCoro::Task<bool> LogLock::unlock()
{
    m_waitingForPress = false;
    // Notices a grace that has run out, so an outdated open state does not skip the prompt.
    update();
    if (!m_required)
        co_return true;
    if (m_isUnlocked)
        co_return true;
    // One prompt at a time: a second caller gets false at once instead of waiting for the first
    // answer.
    if (m_authenticating)
        co_return false;
    setAuthenticating(true);
    setMessage({});
    const qint64 generation = m_generation;

    // The lock may be destroyed while the prompt is up; the pointer is null then, and no member
    // may be touched.
    const QPointer<LogLock> self(this);
    const DeviceAuthResult result = co_await check(unlockReason());
    if (!self)
        co_return false;
    setAuthenticating(false);
    // If the wait began at generation 4 and a session lock made it 5, even a confirmed owner gets
    // false and has to ask again.
    if (generation != m_generation) {
        m_recorder.record(
            QStringLiteral("loglock.unlock"), { { QStringLiteral("result"), QStringLiteral("superseded") } });
        co_return false;
    }
    m_recorder.record(QStringLiteral("loglock.unlock"), { { QStringLiteral("result"), result.name() } });

    switch (result.kind()) {
    case DeviceAuthResult::Kind::success:
        setWarning({});
        break;
    // Leaves the switch as success does, so the log opens, with the warning telling why no check
    // was made.
    case DeviceAuthResult::Kind::unavailable:
        setWarning(result.text());
        break;
    case DeviceAuthResult::Kind::failed:
        setMessage(QStringLiteral("That did not unlock it. Try again."));
        co_return false;
    case DeviceAuthResult::Kind::cancelled:
        co_return false;
    }
    // Set before update(), which judges by it: with the window open the log stays open until the
    // close, otherwise the grace runs from here.
    m_unlockedAt = m_clock.bootTime();
    m_closedAt.reset();
    update();
    co_return m_isUnlocked;
}

void LogLock::askIfLocked()
{
    if (!m_windowOpen || m_isUnlocked || m_authenticating || m_waitingForPress || refusalReason())
        return;
    startTask(this, [this]() -> QCoro::Task<> { co_await unlock(); });
}

QCoro::Task<bool> LogLock::authorizeTurningOff()
{
    // An unlocked log is no shortcut here; only protection that is already off skips the question.
    if (!m_required)
        co_return true;
    if (m_authenticating)
        co_return false;
    setAuthenticating(true);
    setMessage({});

    const QPointer<LogLock> self(this);
    const DeviceAuthResult result = co_await check(turnOffReason());
    if (!self)
        co_return false;
    setAuthenticating(false);
    m_recorder.record(QStringLiteral("loglock.turn_off"), { { QStringLiteral("result"), result.name() } });

    switch (result.kind()) {
    case DeviceAuthResult::Kind::success:
        co_return true;
    case DeviceAuthResult::Kind::unavailable:
        setWarning(result.text());
        co_return true;
    case DeviceAuthResult::Kind::failed:
        setMessage(QStringLiteral("That did not confirm it, so the Activity Log still asks."));
        co_return false;
    case DeviceAuthResult::Kind::cancelled:
        break;
    }
    co_return false;
}

void LogLock::windowOpened()
{
    m_windowOpen = true;
    update();
}

void LogLock::windowClosed()
{
    // Without this, a repeated report would move the close time forward and lengthen the grace
    // period.
    if (!m_windowOpen)
        return;
    m_windowOpen = false;
    m_closedAt = m_clock.bootTime();
    update();
}

void LogLock::observe(SessionEvents& events)
{
    // Dropping the earlier connections keeps one event from locking twice and a former source from
    // locking at all.
    for (const QMetaObject::Connection& connection : m_observers)
        QObject::disconnect(connection);
    m_observers.clear();
    // The lock is the receiver: once it is gone, the events reach nothing.
    m_observers.push_back(connect(&events, &SessionEvents::occurred, this, [this](const QString& name) {
        if (lockNames().contains(name))
            lockNow(name);
    }));
}

void LogLock::setUnlocked(bool unlocked)
{
    if (unlocked == m_isUnlocked)
        return;
    m_isUnlocked = unlocked;
    Q_EMIT isUnlockedChanged();
}

void LogLock::setWarning(const QString& warning)
{
    if (warning == m_warning)
        return;
    m_warning = warning;
    Q_EMIT warningChanged();
}

void LogLock::setMessage(const QString& message)
{
    if (message == m_message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
}

void LogLock::setAuthenticating(bool authenticating)
{
    if (authenticating == m_authenticating)
        return;
    m_authenticating = authenticating;
    Q_EMIT authenticatingChanged();
}

} // namespace Lumivane
