#pragma once

#include <QPointF>
#include <optional>

namespace Lumivane {

// Where the pointer is now, in the desktop's global pixel coordinates (origin at the top-left corner,
// y growing downward), as the screens' frames are given.
class PointerPosition
{
public:
    virtual ~PointerPosition() = default;
    // Any thread; waits a few milliseconds at most. Nothing when the position cannot be had (no X
    // server, a Wayland session).
    virtual std::optional<QPointF> location() = 0;
};

} // namespace Lumivane
