#include "Uevent.h"

namespace Lumivane {

QByteArray Uevent::deviceName() const
{
    return devicePath.mid(devicePath.lastIndexOf('/') + 1);
}

std::optional<Uevent> Uevent::parse(QByteArrayView datagram)
{
    // The kernel sends "ACTION@DEVPATH" and then KEY=VALUE fields, each ended by a NUL byte. udev's own
    // re-broadcasts start with "libudev" and a binary header, and are not taken.
    if (datagram.isEmpty() || datagram.startsWith("libudev"))
        return std::nullopt;

    const QList<QByteArray> fields = QByteArray(datagram.data(), datagram.size()).split('\0');
    const QByteArray& header = fields.first();
    const qsizetype at = header.indexOf('@');
    if (at <= 0 || at == header.size() - 1)
        return std::nullopt;

    Uevent event;
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const QByteArray& field = fields.at(i);
        if (field.isEmpty())
            continue;
        const qsizetype equals = field.indexOf('=');
        if (equals <= 0)
            return std::nullopt;
        event.properties.insert(field.left(equals), field.mid(equals + 1));
    }

    event.action = event.properties.value("ACTION");
    event.devicePath = event.properties.value("DEVPATH");
    event.subsystem = event.properties.value("SUBSYSTEM");
    if (event.action != header.left(at) || event.devicePath != header.mid(at + 1)
        || event.subsystem.isEmpty())
        return std::nullopt;
    return event;
}

} // namespace Lumivane
