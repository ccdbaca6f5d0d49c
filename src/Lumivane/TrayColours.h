#pragma once

#include <QColor>
#include <cstdint>
#include <optional>
#include <vector>

namespace Lumivane {

// The colours an XEmbed tray publishes for the icons it holds (_NET_SYSTEM_TRAY_COLORS on the window
// that owns the tray's selection): its foreground, in which a symbolic icon is drawn.
class TrayColours
{
public:
    // The foreground from the property's values: twelve cardinals, red, green and blue of the
    // foreground first, each 0 to 65535; none for any other shape.
    static std::optional<QColor> foregroundFrom(const std::vector<std::uint32_t>& values);
    // The foreground the tray of the application's screen publishes now; none without an X11 tray or
    // when it publishes none.
    static std::optional<QColor> foreground();
};

} // namespace Lumivane
