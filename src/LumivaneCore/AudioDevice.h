#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace Lumivane {

// One sound output or input device as the sound views and the model see it.
struct AudioDevice
{
    quint32 id = 0;
    QString name;
    // The direction in which the device was listed.
    bool isOutput = true;
    // A four-character transport code ('bltn', 'blue', 'hdmi' ...), 0 when unknown.
    quint32 transport = 0;
    QString modelUID;
    // 0 to 1; present only when the device has a volume that can be set.
    std::optional<double> volume;
    bool muted = false;
    bool canMute = false;
    // The device is the current default of its direction.
    bool isActive = false;
    bool isAlive = true;
    // The name of the monitor the output plays to over its video link; empty for any other device.
    QString monitorName;

    // The name of the symbol image shown for the device.
    QString symbol() const;

    static std::optional<QString> headphonesSymbol(const QString& modelUID, const QString& name);
    // The product id in a model UID of Apple's Bluetooth form ("200e 4c"), if it is one.
    static std::optional<quint16> appleProductID(const QString& modelUID);
    static const QHash<quint16, QString>& appleHeadphones();

    bool operator==(const AudioDevice&) const = default;
};

} // namespace Lumivane
