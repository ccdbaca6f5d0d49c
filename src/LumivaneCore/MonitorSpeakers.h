#pragma once

#include "AudioDevice.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace Lumivane {

// The name under which an output device may stand for a display's speakers: the name of the monitor it
// plays to over a video link, whose own volume is then the monitor's and not the sound system's; else,
// for a device without a volume of its own, the device's name. None for an input device, for an output
// with a volume of its own that plays to no monitor, and for a name that is only white space. The name
// is trimmed and lower-cased.
std::optional<QString> speakersName(const AudioDevice& device);

// The place in `displays` of the only display that one of whose names (white space at the ends and case
// aside) is the device's speakers name; none when no display or several have it.
std::optional<qsizetype> matchSpeakers(const AudioDevice& device, const QList<QStringList>& displays);

} // namespace Lumivane
