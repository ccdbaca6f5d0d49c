/*
 * Lets one process per session bus own the application's name, and passes later starts on to it.
 * claim() tries to take the name; if another process has it, claim() calls that owner's Open with
 * the URLs, or Reopen when there are none, and reports how that went. In the owner, those slots
 * check the caller and emit signals for the rest of the application.
 */
#include "SingleInstance.h"

#include <QCoroDBusPendingCall>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QPointer>
#include <algorithm>
#include <unistd.h>

namespace Lumivane {

namespace {

// Rounds of claiming and handing over while owners come and go.
constexpr int claimAttempts = 3;

} // namespace

SingleInstance::SingleInstance(
    QDBusConnection sessionBus, std::chrono::milliseconds callTimeout, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(sessionBus))
    , m_timeout(callTimeout)
{ }

SingleInstance::~SingleInstance()
{
    // Only an instance that won the name gives it up; the other paths in claim() have already
    // withdrawn the object.
    if (m_registered) {
        m_bus.unregisterObject(objectPath());
        m_bus.unregisterService(serviceName());
    }
}

QCoro::Task<SingleInstance::Claim> SingleInstance::claim(QStringList urls)
{
    // The caller may destroy this object while the call below is awaited, so members are touched
    // afterwards only if self is still set.
    const QPointer<SingleInstance> self(this);
    for (int attempt = 0; attempt < claimAttempts; ++attempt) {
        QDBusConnectionInterface* daemon = m_bus.isConnected() ? m_bus.interface() : nullptr;
        if (!daemon)
            co_return Claim::unavailable;
        // The object first, so that a caller who finds the name finds it answering.
        if (!m_registered
            && !m_bus.registerObject(objectPath(), this, QDBusConnection::ExportScriptableSlots))
            co_return Claim::unavailable;
        // Without queueing, a taken name is reported at once instead of being handed over later,
        // when nobody would expect it. Refusing replacement keeps a later start from taking it
        // away.
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply
            = daemon->registerService(serviceName(), QDBusConnectionInterface::DontQueueService,
                QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            m_registered = true;
            co_return Claim::first;
        }
        // Another process owns the name, so this one must not keep offering the object; a further
        // round registers it again.
        m_bus.unregisterObject(objectPath());
        if (!reply.isValid())
            co_return Claim::unavailable;

        QDBusMessage call = QDBusMessage::createMethodCall(serviceName(), objectPath(), serviceName(),
            urls.isEmpty() ? QStringLiteral("Reopen") : QStringLiteral("Open"));
        if (!urls.isEmpty())
            call << urls;
        const QDBusMessage answer = co_await m_bus.asyncCall(call, static_cast<int>(m_timeout.count()));
        if (!self)
            co_return Claim::unavailable;
        if (answer.type() == QDBusMessage::ReplyMessage)
            co_return Claim::forwarded;
        // The owner is running but turned the URLs down, as Open does when they are too many or
        // too long, so trying again would not help.
        if (answer.errorName() == QDBusError::errorString(QDBusError::InvalidArgs))
            co_return Claim::refused;
        // Whoever holds the name runs the application, answering or not; only a freed name is ours.
        if (!m_bus.isConnected())
            co_return Claim::unavailable;
        // Tells an owner that failed to answer from one that quit during the call. In the second
        // case the loop goes round and tries to take the freed name.
        const QDBusReply<bool> owned = m_bus.interface()->isServiceRegistered(serviceName());
        if (!owned.isValid())
            co_return Claim::unavailable;
        if (owned.value())
            co_return Claim::notAnswering;
    }
    co_return Claim::notAnswering;
}

bool SingleInstance::fromSameUser()
{
    // A direct call from within the process has no D-Bus sender to check.
    if (!calledFromDBus())
        return true;
    // The bus daemon supplies the user id for the sender's connection, so it does not rest on
    // anything the message claims. A failed look-up counts as a refusal.
    const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
    if (uid.isValid() && uid.value() == ::getuid())
        return true;
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only the same user's processes are heard."));
    return false;
}

void SingleInstance::Open(const QStringList& urls)
{
    if (!fromSameUser())
        return;
    const bool tooLong = std::any_of(
        urls.begin(), urls.end(), [](const QString& url) { return url.size() > maximumURLLength; });
    // One URL over the limit refuses the whole list, so urlsOpened never carries part of a
    // request.
    if (urls.size() > maximumURLs || tooLong) {
        // Each URL costs a look-up and a diagnostics line; a start hands over a few short ones.
        if (calledFromDBus())
            sendErrorReply(QDBusError::InvalidArgs,
                QStringLiteral("At most %1 URLs of at most %2 characters each are opened.")
                    .arg(maximumURLs)
                    .arg(maximumURLLength));
        return;
    }
    Q_EMIT urlsOpened(urls);
}

void SingleInstance::Reopen()
{
    if (fromSameUser())
        Q_EMIT reopened();
}

} // namespace Lumivane
