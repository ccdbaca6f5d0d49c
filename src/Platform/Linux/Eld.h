#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace Lumivane::Eld {

// The monitor name in EDID-like data, the block a graphics driver hands the HDMI or DisplayPort sound
// driver about the monitor at the other end of the link; none when the block is malformed or names no
// monitor. White space at the ends is dropped.
std::optional<QString> monitorName(QByteArrayView eld);

// One of the sound driver's text pages about what is plugged into a digital video pin
// (/proc/asound/card<N>/eld#<codec>.<pin>).
struct ProcEntry
{
    bool monitorPresent = false;
    bool eldValid = false;
    QString monitorName;

    // The monitor's name when one is plugged in and its data is valid.
    std::optional<QString> name() const;

    bool operator==(const ProcEntry&) const = default;
};

ProcEntry parseProcEntry(QByteArrayView text);

} // namespace Lumivane::Eld
