#pragma once

#include "WindowPlace.h"

#include <QJsonValue>
#include <QLatin1String>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <utility>

namespace Lumivane {

// Where the user left each window, per display, and the display it was on last; kept in
// "window-places.json". Frames are in screen coordinates with y growing downwards. Display keys are
// whatever text the caller chooses.
struct WindowPlaces
{
    // One window's memory.
    struct Entry
    {
        QMap<QString, WindowPlace> byDisplay;
        std::optional<QString> lastDisplay;

        bool operator==(const Entry&) const = default;
    };

    // The windows that are remembered.
    struct Name
    {
        static constexpr QLatin1String settings { "settings" };
        static constexpr QLatin1String welcome { "welcome" };
        static constexpr QLatin1String report { "report" };
        static constexpr QLatin1String update { "update" };
    };

    // A display as the caller lists it: its key and its visible area.
    using Display = std::pair<QString, QRectF>;

    // The least distance kept between a clamped frame and the edges of the visible area.
    static constexpr double margin = 8;

    QMap<QString, Entry> byWindow;

    bool operator==(const WindowPlaces&) const = default;

    void remember(const QRectF& frame, const QString& window, const QString& display, const QRectF& visible);
    void forget(const QString& window);

    // The frame to open the window with, on the remembered display listed first in `displays`, or nothing
    // when no remembered place applies. The top edge stays where it was saved when the height changes.
    std::optional<QRectF> frame(const QString& window, const QList<Display>& displays, const QSizeF& size,
        bool resizable, const QSizeF& minimum) const;

    // The frame moved inside the visible area with `margin` to spare, its size unchanged: centred when
    // too wide, its top edge at the margin when too tall.
    static QRectF clamp(const QRectF& frame, const QRectF& visible);

    QJsonValue toJson() const;
    static std::optional<WindowPlaces> fromJson(const QJsonValue& json);
};

} // namespace Lumivane
