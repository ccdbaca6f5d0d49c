#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace Lumivane {

// What an activity-log entry records. The text form (the raw value) is the case name.
enum class ActivityKind
{
    brightness, // stretch
    volume, // stretch: a display's speaker or a sound device
    contrast, // stretch
    preset, // moment: a preset applied
    schedule, // moment: a schedule fired
    displayConnected, // moment
    displayDisconnected, // moment
    capabilityChanged, // moment: what a display answers changed
    softwareDimming, // stretch
    restoredAfterWake, // moment
    gammaRecovered, // moment: gamma tables put back at launch from the dimming journal
    sound, // moment: a sound device made active, or playback moved to it
    input, // moment: a display's input source switched
    roomLight, // stretch: a brightness change made by room-light following
    extraBrightness, // stretch
};

QString rawValue(ActivityKind kind);
// Nothing for a text that names no kind.
std::optional<ActivityKind> activityKindFromRawValue(QStringView raw);

} // namespace Lumivane
