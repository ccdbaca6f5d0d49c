#pragma once

#include <QString>
#include <optional>

namespace Lumivane {

// Values of the review switches, set once by the launch for the rest of the run: they let the windows
// be looked at on a machine without the hardware, or opened at a chosen place.
struct HardwareReview
{
    // "--review-hardware": behave as if the hardware under review were there.
    static inline bool pretend = false;
    // "--settings-scroll": the place the Settings window moves to.
    static inline std::optional<QString> scrollTo;
};

struct MenuReview
{
    // "--menu-input-open": the menu's sound inputs start shown.
    static inline bool inputOpen = false;
};

} // namespace Lumivane
