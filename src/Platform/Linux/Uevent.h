#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <optional>

namespace Lumivane {

// One kernel device event ("change@/devices/.../intel_backlight" and its KEY=VALUE lines).
struct Uevent
{
    QByteArray action;
    QByteArray devicePath;
    QByteArray subsystem;
    QMap<QByteArray, QByteArray> properties;

    // The last part of the device path, which names the device within its class.
    QByteArray deviceName() const;

    // Reads a datagram from the kernel's event socket; nothing when it is not a well-formed kernel event.
    static std::optional<Uevent> parse(QByteArrayView datagram);
};

} // namespace Lumivane
