#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace Lumivane {

// Where the panel stands: under its anchor (the tray icon, or the pointer) when the anchor is in the
// upper half of the screen, else above it, centred on the anchor, and always inside the screen's
// usable area.
namespace MenuPanelPlacement {

inline constexpr int gap = 4;

// The part of the usable area the panel may take. Beside a tray icon: the side it stands on, from the
// icon's edge on, so that the panel never covers the icon or the bar it sits in, also where the desktop
// leaves that bar inside the usable area. Beside the pointer (a one-point anchor): all of it.
QRect room(const QRect& anchor, const QRect& available);

// The panel's top-left corner; a panel taller than its room keeps its top inside it.
QPoint topLeft(const QRect& anchor, const QSize& panel, const QRect& available);

} // namespace MenuPanelPlacement
} // namespace Lumivane
