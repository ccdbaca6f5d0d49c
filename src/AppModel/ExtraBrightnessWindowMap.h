#pragma once

#include "ScreenFrame.h"

#include <QList>
#include <QMap>
#include <QRectF>
#include <cstdint>
#include <optional>

namespace Lumivane {

// The one-point windows that keep extended-range output going while extra brightness is on: one per
// display, in the bottom-left corner of its screen. This keeps the map and says what each call must do to
// the windows; a backend without extended range does nothing with it.
class ExtraBrightnessWindowMap
{
public:
    enum class Change
    {
        // The display has no screen: no window, the map as it was.
        None,
        // A new window at the given frame.
        Created,
        // The display's window moves to the given frame; it is not drawn again.
        Moved,
    };
    struct Shown
    {
        Change change = Change::None;
        QRectF frame;

        friend bool operator==(const Shown&, const Shown&) = default;
    };

    // Extra brightness is on for the display: its window is made or moved onto its screen.
    Shown show(std::uint32_t displayNumber, const QList<ScreenFrame>& screens);
    // Extra brightness is off for the display: its window is dropped (and closed); false when it had none.
    bool hide(std::uint32_t displayNumber);

    std::optional<QRectF> window(std::uint32_t displayNumber) const;
    const QMap<std::uint32_t, QRectF>& windows() const { return m_windows; }

    // The one point at the bottom-left corner of a screen.
    static QRectF windowFrame(const QRectF& screenFrame);

private:
    QMap<std::uint32_t, QRectF> m_windows;
};

} // namespace Lumivane
