#pragma once

#include <QString>

namespace Lumivane {

struct AudioDevice;

// The current default output, as the volume controls show it.
struct SystemOutput
{
    QString name;
    double volume = 0;
    bool muted = false;
    bool canSetVolume = false;
    bool canMute = false;

    SystemOutput() = default;
    explicit SystemOutput(const AudioDevice& device);

    bool operator==(const SystemOutput&) const = default;
};

} // namespace Lumivane
