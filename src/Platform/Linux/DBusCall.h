#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <chrono>
#include <optional>

namespace Lumivane {

// Blocking D-Bus calls that always end: each waits at most its timeout. Safe from any thread. An error
// reply, a timeout and a reply of the wrong shape all give nothing.

// The reply to a method call, when it is a reply with exactly the given signature.
std::optional<QDBusMessage> callDBus(const QDBusConnection& bus, const QDBusMessage& call,
    const QString& replySignature, std::chrono::milliseconds timeout);

// One property through org.freedesktop.DBus.Properties.Get, unwrapped from its variant.
std::optional<QVariant> dbusProperty(const QDBusConnection& bus, const QString& service, const QString& path,
    const QString& interface, const QString& name, std::chrono::milliseconds timeout);

// All of an interface's properties through org.freedesktop.DBus.Properties.GetAll.
std::optional<QVariantMap> dbusProperties(const QDBusConnection& bus, const QString& service,
    const QString& path, const QString& interface, std::chrono::milliseconds timeout);

// The unique name that owns a bus name now; nothing when no one does.
std::optional<QString> dbusNameOwner(
    const QDBusConnection& bus, const QString& name, std::chrono::milliseconds timeout);

} // namespace Lumivane
