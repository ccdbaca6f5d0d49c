#pragma once

#include <cstdint>

namespace Lumivane {

// The windows that keep extended-range output going while extra brightness is on for a display. No
// Linux display reports an extended range, so nothing here draws: the calls are kept so that the model's
// extra-brightness pass reads the same on every backend (ExtraBrightnessWindowMap holds the rules a
// backend with extended range would follow). Main thread only.
class ExtraBrightnessWindow
{
public:
    virtual ~ExtraBrightnessWindow() = default;

    // Extra brightness went on for the display, after its gain was set.
    virtual void show(std::uint32_t displayNumber);
    // Extra brightness went off for the display, after its gain went back to 1.
    virtual void hide(std::uint32_t displayNumber);
};

} // namespace Lumivane
