/*
 * Turns D-Bus signals from logind and the screen savers into session events. The constructor
 * subscribes to sleep and screen saver signals at once, then starts a coroutine that finds the
 * logind session, subscribes to its signals and reads its active state. That state therefore has
 * two sources, the one-time read and the later property changes, and m_activeChanges decides
 * between them. The coroutines can outlive the object, so they hold a QPointer to it and check it
 * after a wait before they touch a member again.
 */
#include "LinuxSessionEvents.h"

#include "StartTask.h"

#include <QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QMetaType>
#include <QPointer>
#include <unistd.h>

namespace Lumivane {

namespace {

const QString logind = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString userInterface = QStringLiteral("org.freedesktop.login1.User");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString screenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
const QString gnomeScreenSaverInterface = QStringLiteral("org.gnome.ScreenSaver");

// An error, a timeout or a reply of another shape gives an empty path, which callers take as "not
// found".
QString objectPath(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("o"))
        return {};
    return reply.arguments().constFirst().value<QDBusObjectPath>().path();
}

// The path of a logind (so) pair, as in a user's Display property; "/" stands for none.
QString pairedPath(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("v"))
        return {};
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    // A structure inside a variant arrives still marshalled, as a QDBusArgument. Its signature is
    // checked before reading, since the extraction below relies on the exact field types.
    if (!value.canConvert<QDBusArgument>())
        return {};
    const QDBusArgument pair = value.value<QDBusArgument>();
    if (pair.currentSignature() != QLatin1String("(so)"))
        return {};
    QString id;
    QDBusObjectPath path;
    pair.beginStructure();
    pair >> id >> path;
    pair.endStructure();
    return path.path() == QLatin1String("/") ? QString() : path.path();
}

// A key missing from a property map yields an invalid QVariant, which is neither true nor false
// here. A property that was not reported is thus not mistaken for one that became false.
bool isTrue(const QVariant& value)
{
    return value.metaType().id() == QMetaType::Bool && value.toBool();
}

bool isFalse(const QVariant& value)
{
    return value.metaType().id() == QMetaType::Bool && !value.toBool();
}

} // namespace

LinuxSessionEvents::LinuxSessionEvents(QDBusConnection systemBus, QDBusConnection sessionBus,
    std::chrono::milliseconds callTimeout, QObject* parent)
    : SessionEvents(parent)
    , m_systemBus(std::move(systemBus))
    , m_sessionBus(std::move(sessionBus))
    , m_timeout(callTimeout)
{
    // The SLOT strings are looked up by name at run time, so they must follow any change to the
    // slots' names or parameter types.
    m_systemBus.connect(logind, logindPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
        SLOT(prepareForSleep(bool)));
    // Any path: KDE's screen saver answers on two of them.
    m_sessionBus.connect(screenSaverInterface, QString(), screenSaverInterface,
        QStringLiteral("ActiveChanged"), this, SLOT(screenSaverChanged(bool)));
    m_sessionBus.connect(gnomeScreenSaverInterface, QString(), gnomeScreenSaverInterface,
        QStringLiteral("ActiveChanged"), this, SLOT(gnomeScreenSaverChanged(bool)));
    startTask(this, [this]() { return findSession(); });
}

LinuxSessionEvents::~LinuxSessionEvents() = default;

QCoro::Task<> LinuxSessionEvents::findSession()
{
    // The object may be destroyed while a call is pending. The pointer lives in the coroutine's
    // own frame and can still be checked afterwards.
    const QPointer<LinuxSessionEvents> self(this);
    QDBusMessage byProcess = QDBusMessage::createMethodCall(
        logind, logindPath, managerInterface, QStringLiteral("GetSessionByPID"));
    byProcess << static_cast<quint32>(::getpid());
    QString path = objectPath(co_await m_systemBus.asyncCall(byProcess, static_cast<int>(m_timeout.count())));
    if (!self)
        co_return;
    // A process started by the user's service manager belongs to no session; the user's graphical
    // session is then the one on screen.
    if (path.isEmpty()) {
        path = co_await userDisplaySession();
        if (!self)
            co_return;
    }
    if (!path.isEmpty()) {
        // Subscribing comes before reading: a change that falls between the two is then heard as a
        // signal. In the other order it would be lost and the old state would stand.
        watchSession(path);
        co_await readActive();
        if (!self)
            co_return;
    }
    // Cleared before the signal goes out, so that a receiver asking lookingUp() already gets
    // false. This point is also reached when no session was found, with the path still empty.
    m_lookingUp = false;
    Q_EMIT lookedUp(m_sessionPath);
}

// Asks logind for the user's object, then reads the Display property of that object. Any failure
// on the way ends in an empty path.
QCoro::Task<QString> LinuxSessionEvents::userDisplaySession()
{
    const QPointer<LinuxSessionEvents> self(this);
    const int timeout = static_cast<int>(m_timeout.count());
    QDBusMessage getUser
        = QDBusMessage::createMethodCall(logind, logindPath, managerInterface, QStringLiteral("GetUser"));
    getUser << static_cast<quint32>(::getuid());
    const QString user = objectPath(co_await m_systemBus.asyncCall(getUser, timeout));
    if (!self || user.isEmpty())
        co_return QString();
    QDBusMessage display
        = QDBusMessage::createMethodCall(logind, user, propertiesInterface, QStringLiteral("Get"));
    display << userInterface << QStringLiteral("Display");
    // From here on only locals are used, so the object's lifetime no longer needs checking in this
    // coroutine.
    const QDBusMessage reply = co_await m_systemBus.asyncCall(display, timeout);
    co_return pairedPath(reply);
}

QCoro::Task<> LinuxSessionEvents::readActive()
{
    const QPointer<LinuxSessionEvents> self(this);
    // If the count is 0 here and a signal raises it to 1 during the wait, the reply is dropped,
    // because the signal has already set the state.
    const int changesBefore = m_activeChanges;
    QDBusMessage get
        = QDBusMessage::createMethodCall(logind, m_sessionPath, propertiesInterface, QStringLiteral("Get"));
    get << sessionInterface << QStringLiteral("Active");
    const QDBusMessage reply = co_await m_systemBus.asyncCall(get, static_cast<int>(m_timeout.count()));
    // A change heard while the answer was on its way is newer than the answer.
    if (!self || m_activeChanges != changesBefore || reply.type() != QDBusMessage::ReplyMessage
        || reply.signature() != QLatin1String("v"))
        co_return;
    const QVariant active = reply.arguments().constFirst().value<QDBusVariant>().variant();
    if (active.metaType().id() == QMetaType::Bool)
        setSessionActive(active.toBool());
}

// Stores the path first, as readActive() takes its object path from m_sessionPath.
void LinuxSessionEvents::watchSession(const QString& path)
{
    m_sessionPath = path;
    m_systemBus.connect(logind, path, sessionInterface, QStringLiteral("Lock"), this, SLOT(sessionLocked()));
    m_systemBus.connect(logind, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
        SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
}

// logind sends this signal twice: with true before the machine sleeps and with false after it has
// woken.
void LinuxSessionEvents::prepareForSleep(bool starting)
{
    if (starting)
        Q_EMIT occurred(sleeping());
    else
        Q_EMIT woke();
}

void LinuxSessionEvents::sessionLocked()
{
    Q_EMIT occurred(sessionLock());
}

void LinuxSessionEvents::sessionPropertiesChanged(
    const QString& interface, const QVariantMap& changed, const QStringList& invalidated)
{
    Q_UNUSED(invalidated);
    // PropertiesChanged is sent for any interface of the object; only the session's own properties
    // count.
    if (interface != sessionInterface)
        return;
    // Only a hint that turns true is an event. One that turns false is passed over.
    if (isTrue(changed.value(QStringLiteral("LockedHint"))))
        Q_EMIT occurred(lockedHint());
    const QVariant active = changed.value(QStringLiteral("Active"));
    if (active.metaType().id() == QMetaType::Bool) {
        // Counted before the state is set, so that a read still in flight in readActive() knows
        // its answer is out of date.
        ++m_activeChanges;
        setSessionActive(active.toBool());
    }
    // Comes after setSessionActive(), so the stored state is already inactive when receivers hear
    // of the event.
    if (isFalse(active))
        Q_EMIT occurred(sessionInactive());
}

void LinuxSessionEvents::screenSaverChanged(bool active)
{
    if (active)
        Q_EMIT occurred(screenSaver());
}

void LinuxSessionEvents::gnomeScreenSaverChanged(bool active)
{
    if (active)
        Q_EMIT occurred(gnomeScreenSaver());
}

} // namespace Lumivane
