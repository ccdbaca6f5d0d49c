#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace Lumivane {

// One screen of the desktop, with the display that shows it.
struct Screen
{
    // The listed display (DisplayList) whose picture this screen is; 0 when none matched.
    std::uint32_t displayNumber = 0;
    // The name the desktop shows for the screen; empty when it has none.
    QString name;
    // Where the screen lies on the desktop, in the pointer's coordinates: origin at the top-left of the
    // desktop, y downward, in device pixels.
    QRect frame;
    // The desktop's primary screen: the one that has the focus for the keys.
    bool isPrimary = false;

    friend bool operator==(const Screen&, const Screen&) = default;
};

// The desktop's screens and where the pointer is. Main thread only.
class Screens
{
public:
    virtual ~Screens() = default;

    // The screens in the desktop's order, read afresh on every call.
    virtual std::vector<Screen> screens() const = 0;
    // The pointer's position on the desktop; nothing when the desktop does not tell it (a Wayland
    // session), or does not answer in time.
    virtual std::optional<QPoint> pointerPosition() const = 0;
};

} // namespace Lumivane
