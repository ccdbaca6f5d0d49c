/*
 * Keeps one window frame per display number and opens no windows itself: show finds the display's
 * screen, stores the corner frame and returns the change for the caller to carry out.
 */
#include "ExtraBrightnessWindowMap.h"

#include <algorithm>

namespace Lumivane {

ExtraBrightnessWindowMap::Shown ExtraBrightnessWindowMap::show(
    std::uint32_t displayNumber, const QList<ScreenFrame>& screens)
{
    const auto screen = std::find_if(screens.cbegin(), screens.cend(), [&](const ScreenFrame& candidate) {
        // Zero marks a screen with no known display, so asking for display 0 finds nothing.
        return candidate.displayNumber != 0 && candidate.displayNumber == displayNumber;
    });
    if (screen == screens.cend())
        return {};
    const QRectF frame = windowFrame(screen->frame);
    // Read before the insert, which would make every window look as if it had existed.
    const bool existed = m_windows.contains(displayNumber);
    m_windows.insert(displayNumber, frame);
    return { existed ? Change::Moved : Change::Created, frame };
}

bool ExtraBrightnessWindowMap::hide(std::uint32_t displayNumber)
{
    return m_windows.remove(displayNumber) > 0;
}

std::optional<QRectF> ExtraBrightnessWindowMap::window(std::uint32_t displayNumber) const
{
    const auto found = m_windows.constFind(displayNumber);
    if (found == m_windows.constEnd())
        return std::nullopt;
    return *found;
}

// A screen at (0, 0) of 1920 by 1080 gives a frame at (0, 1079), 1 by 1.
QRectF ExtraBrightnessWindowMap::windowFrame(const QRectF& screenFrame)
{
    // y grows downward here, so the bottom row of the screen starts one point above its bottom edge.
    return { screenFrame.left(), screenFrame.top() + screenFrame.height() - 1, 1, 1 };
}

} // namespace Lumivane
