#pragma once

#include "DisplayEngine/Capability.h"
#include "DisplayEngine/DDCRoute.h"
#include "DisplayEngine/DisplayIdentity.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace Lumivane {

// One connected display as the views show it.
struct DisplayRow
{
    DisplayIdentity identity;
    // The system's current number of the display.
    std::uint32_t cgID = 0;
    Capability capability;
    // Levels 0 to 1; absent when the display gave none.
    std::optional<double> brightness;
    std::optional<double> volume;
    std::optional<double> contrast;
    // The desktop's name of the screen showing the display; absent when no screen matched.
    std::optional<QString> screenName;
    std::optional<DDCRoute> route;

    // Rows with the same key are the same display.
    QString id() const { return identity.key(); }
    QString name() const { return screenName.value_or(identity.name); }
    bool hasAudio() const { return volume.has_value(); }
    // Full, write-only or built-in: the level controls may be used.
    bool isControllable() const { return capability.canControl(); }

    friend bool operator==(const DisplayRow&, const DisplayRow&) = default;
};

} // namespace Lumivane
