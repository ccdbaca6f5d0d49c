#pragma once

#include <QRectF>
#include <cstdint>

namespace Lumivane {

// Where one screen lies on the desktop, as a window placed on it sees it: Qt's coordinates, origin at the
// top-left, y downward, in the units of a window's geometry.
struct ScreenFrame
{
    // The display that shows the screen; 0 when none is known, which no display number matches.
    std::uint32_t displayNumber = 0;
    // The whole screen, not only the part that panels leave free.
    QRectF frame;
    // The desktop's main screen, where a reading for a display without a screen goes.
    bool isMain = false;

    friend bool operator==(const ScreenFrame&, const ScreenFrame&) = default;
};

} // namespace Lumivane
