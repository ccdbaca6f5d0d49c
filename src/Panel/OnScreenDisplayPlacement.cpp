/*
 * Picks a screen for a display and works out the window's corner on it, using only the values
 * passed in.
 */
#include "OnScreenDisplayPlacement.h"

#include <algorithm>

namespace Lumivane {

QList<ScreenFrame> OnScreenDisplayPlacement::withMainScreen(
    QList<ScreenFrame> screens, const std::optional<QRectF>& desktopMain)
{
    const bool hasMain = std::any_of(
        screens.cbegin(), screens.cend(), [](const ScreenFrame& screen) { return screen.isMain; });
    // Number 0 stands for no known display, so this entry can be chosen only as the main screen.
    if (!hasMain && desktopMain)
        screens.append(ScreenFrame { 0, *desktopMain, true });
    return screens;
}

std::optional<ScreenFrame> OnScreenDisplayPlacement::screenFor(
    std::uint32_t displayNumber, const QList<ScreenFrame>& screens)
{
    const auto shows = std::find_if(screens.cbegin(), screens.cend(), [&](const ScreenFrame& screen) {
        // Without the test for 0, a request for display 0 would match a screen whose display is
        // unknown instead of going to the main one.
        return screen.displayNumber != 0 && screen.displayNumber == displayNumber;
    });
    if (shows != screens.cend())
        return *shows;
    const auto main = std::find_if(
        screens.cbegin(), screens.cend(), [](const ScreenFrame& screen) { return screen.isMain; });
    if (main != screens.cend())
        return *main;
    return std::nullopt;
}

QPointF OnScreenDisplayPlacement::origin(const QRectF& screenFrame, const QSizeF& window)
{
    // On a 1600 by 1000 screen at the origin, a 236 by 330 window has its bottom edge at 900,
    // which puts its corner at 682, 570.
    const double bottomEdge = screenFrame.top() + 0.9 * screenFrame.height();
    return { screenFrame.center().x() - 0.5 * window.width(), bottomEdge - window.height() };
}

std::optional<QPointF> OnScreenDisplayPlacement::place(
    std::uint32_t displayNumber, const QList<ScreenFrame>& screens, const QSizeF& window)
{
    const auto screen = screenFor(displayNumber, screens);
    if (!screen)
        return std::nullopt;
    return origin(screen->frame, window);
}

} // namespace Lumivane
