/*
 * Makes blocking D-Bus calls with a time limit and turns each failure into an empty optional. The
 * property and name-owner lookups build their message, then hand it to callDBus with the one reply
 * signature they can unpack. They read the first argument unchecked, relying on that signature
 * match.
 */
#include "DBusCall.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>

namespace Lumivane {

namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

std::optional<QDBusMessage> callDBus(const QDBusConnection& bus, const QDBusMessage& call,
    const QString& replySignature, std::chrono::milliseconds timeout)
{
    if (!bus.isConnected())
        return std::nullopt;
    // QDBus::Block runs no event loop, so the calling thread handles no events until the reply or
    // the timeout.
    const QDBusMessage reply = bus.call(call, QDBus::Block, static_cast<int>(timeout.count()));
    // A timeout arrives as an error message, so the type test covers it too.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != replySignature)
        return std::nullopt;
    return reply;
}

std::optional<QVariant> dbusProperty(const QDBusConnection& bus, const QString& service, const QString& path,
    const QString& interface, const QString& name, std::chrono::milliseconds timeout)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
    call << interface << name;
    const std::optional<QDBusMessage> reply = callDBus(bus, call, QStringLiteral("v"), timeout);
    if (!reply)
        return std::nullopt;
    // Get answers with a variant around the value, hence two steps: out of the argument, then out
    // of the QDBusVariant.
    return reply->arguments().constFirst().value<QDBusVariant>().variant();
}

std::optional<QVariantMap> dbusProperties(const QDBusConnection& bus, const QString& service,
    const QString& path, const QString& interface, std::chrono::milliseconds timeout)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("GetAll"));
    call << interface;
    const std::optional<QDBusMessage> reply = callDBus(bus, call, QStringLiteral("a{sv}"), timeout);
    if (!reply)
        return std::nullopt;
    // A map arrives still marshalled as a QDBusArgument, which qdbus_cast unpacks.
    return qdbus_cast<QVariantMap>(reply->arguments().constFirst());
}

std::optional<QString> dbusNameOwner(
    const QDBusConnection& bus, const QString& name, std::chrono::milliseconds timeout)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetNameOwner"));
    call << name;
    // The bus answers with an error when nobody owns the name, so that reads the same as a
    // timeout.
    const std::optional<QDBusMessage> reply = callDBus(bus, call, QStringLiteral("s"), timeout);
    if (!reply)
        return std::nullopt;
    return reply->arguments().constFirst().toString();
}

} // namespace Lumivane
