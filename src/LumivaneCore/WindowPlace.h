#pragma once

#include <QJsonValue>
#include <optional>

namespace Lumivane {

// Where a window was on one display, relative to that display's visible area: x from the area's left
// edge, y from the area's bottom edge up to the window's bottom edge (the file keeps y growing upwards,
// whatever the screen coordinates do), and the window's size.
struct WindowPlace
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const WindowPlace&) const = default;

    QJsonValue toJson() const;
    // All four numbers are required.
    static std::optional<WindowPlace> fromJson(const QJsonValue& json);
};

} // namespace Lumivane
