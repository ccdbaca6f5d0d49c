#pragma once

#include "DisplayIdentity.h"

#include <cstdint>

namespace Lumivane {

// An online display: the platform's display number and who the display is.
struct OnlineDisplay
{
    std::uint32_t displayID = 0;
    DisplayIdentity identity;

    friend bool operator==(const OnlineDisplay&, const OnlineDisplay&) = default;
};

} // namespace Lumivane
