#pragma once

#include "AppModel/ScreenFrame.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <cstdint>
#include <optional>

namespace Lumivane {

// Where the on-screen display's window goes: centred across the screen of the display it reports, its
// bottom edge one tenth of the screen's height above the screen's bottom edge.
namespace OnScreenDisplayPlacement {

// The window's size before it knows its card's.
inline constexpr QSizeF windowSize { 236, 330 };

// The screens with the desktop's main screen added, as showing no known display, when none of them is
// main: the platform may know no screens at all (the simulated one) or not which one is main.
QList<ScreenFrame> withMainScreen(QList<ScreenFrame> screens, const std::optional<QRectF>& desktopMain);

// The first screen, in the given order, that shows the display; else the main screen; else none (the
// window stays where it is).
std::optional<ScreenFrame> screenFor(std::uint32_t displayNumber, const QList<ScreenFrame>& screens);

// The window's top-left corner on a screen.
QPointF origin(const QRectF& screenFrame, const QSizeF& window = windowSize);

// Both steps: the window's top-left corner for the display, or none when it stays where it is.
std::optional<QPointF> place(
    std::uint32_t displayNumber, const QList<ScreenFrame>& screens, const QSizeF& window = windowSize);

} // namespace OnScreenDisplayPlacement

} // namespace Lumivane
