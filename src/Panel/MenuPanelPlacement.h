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

QPoint topLeft(const QRect& anchor, const QSize& panel, const QRect& available);

} // namespace MenuPanelPlacement
} // namespace Lumivane
