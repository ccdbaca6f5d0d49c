/*
 * Remembers window frames per display and works out where to reopen them. Saving turns a screen
 * frame into an offset from the display's visible area, with y measured up from the bottom;
 * reopening reverses that against the area as it is now, then fits the size and moves the frame
 * inside. The JSON functions nest one object per window, each with its places by display, and
 * reading is strict: one malformed part rejects the whole document.
 */
#include "WindowPlaces.h"

#include "JSONCoding.h"

#include <QJsonObject>
#include <algorithm>

namespace Lumivane {

namespace {

std::optional<WindowPlaces::Entry> entryFromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue byDisplay = object.value(QLatin1String("byDisplay"));
    if (!byDisplay.isObject())
        return std::nullopt;

    WindowPlaces::Entry entry;
    const QJsonObject places = byDisplay.toObject();
    for (auto it = places.begin(); it != places.end(); ++it) {
        // A single bad place fails the entry, and through fromJson every other window's places
        // with it.
        const std::optional<WindowPlace> place = WindowPlace::fromJson(it.value());
        if (!place)
            return std::nullopt;
        entry.byDisplay.insert(it.key(), *place);
    }

    const QJsonValue lastDisplay = object.value(QLatin1String("lastDisplay"));
    if (lastDisplay.isString())
        entry.lastDisplay = lastDisplay.toString();
    else if (!lastDisplay.isUndefined() && !lastDisplay.isNull())
        return std::nullopt;
    return entry;
}

QJsonValue entryToJson(const WindowPlaces::Entry& entry)
{
    QJsonObject places;
    for (auto it = entry.byDisplay.begin(); it != entry.byDisplay.end(); ++it)
        places.insert(it.key(), it.value().toJson());
    QJsonObject object { { QStringLiteral("byDisplay"), places } };
    if (entry.lastDisplay)
        object.insert(QStringLiteral("lastDisplay"), *entry.lastDisplay);
    return object;
}

} // namespace

void WindowPlaces::remember(
    const QRectF& frame, const QString& window, const QString& display, const QRectF& visible)
{
    // Creates the entry on a window's first save; later saves replace only this display's place
    // and keep the others.
    Entry& entry = byWindow[window];
    // With a visible area from y 0 to 800 and a frame from 100 to 700, the stored y is 800 - 700 =
    // 100, the gap below the window.
    entry.byDisplay.insert(display,
        WindowPlace { frame.left() - visible.left(), visible.bottom() - frame.bottom(), frame.width(),
            frame.height() });
    entry.lastDisplay = display;
}

void WindowPlaces::forget(const QString& window)
{
    byWindow.remove(window);
}

std::optional<QRectF> WindowPlaces::frame(const QString& window, const QList<Display>& displays,
    const QSizeF& size, bool resizable, const QSizeF& minimum) const
{
    const auto found = byWindow.constFind(window);
    if (found == byWindow.constEnd())
        return std::nullopt;
    const Entry& entry = *found;

    // The last display when it is listed, even without a place of its own; otherwise the first listed
    // display that has one.
    const auto listed = [&](auto matches) { return std::find_if(displays.begin(), displays.end(), matches); };
    auto chosen = displays.end();
    if (entry.lastDisplay)
        chosen = listed([&](const Display& display) { return display.first == *entry.lastDisplay; });
    if (chosen == displays.end())
        chosen = listed([&](const Display& display) { return entry.byDisplay.contains(display.first); });
    if (chosen == displays.end())
        return std::nullopt;
    const auto place = entry.byDisplay.constFind(chosen->first);
    // Reached when the last display is listed but has no place: the answer is nothing, not another
    // display's place.
    if (place == entry.byDisplay.constEnd())
        return std::nullopt;
    const QRectF& visible = chosen->second;

    // A resizable window gets its saved size, raised to the minimum; a fixed one gets the caller's
    // size and ignores the saved one.
    const QSizeF wanted = resizable
        ? QSizeF(std::max(place->width, minimum.width()), std::max(place->height, minimum.height()))
        : size;
    // Never larger than the visible area unless the minimum needs it.
    const double width = std::min(std::max(visible.width(), minimum.width()), wanted.width());
    // With a wanted height of 900 and a minimum of 600, a visible height of 800 gives 800, and one
    // of 500 gives 600.
    const double height = std::min(std::max(visible.height(), minimum.height()), wanted.height());

    // Uses the saved height, not the fitted one, so a changed height moves the bottom edge and
    // leaves the top. With a visible bottom of 800, y 100 and a saved height of 600, the top is
    // 100.
    const double savedTop = visible.bottom() - (place->y + place->height);
    return clamp(QRectF(visible.left() + place->x, savedTop, width, height), visible);
}

QRectF WindowPlaces::clamp(const QRectF& frame, const QRectF& visible)
{
    // Written as a negated comparison so that a NaN size is caught along with zero and negative
    // ones; the frame then comes back as it was.
    if (!(visible.width() > 0) || !(visible.height() > 0))
        return frame;

    double x = frame.left();
    const double lowestX = visible.left() + margin;
    const double highestX = visible.right() - margin - frame.width();
    // The bounds cross once the frame is wider than the area less both margins. In an area from 0
    // to 1000, a width of 990 gives 8 and 2, so the frame is centred at 5; a width of 400 may
    // start anywhere from 8 to 592.
    if (lowestX > highestX)
        x = visible.center().x() - frame.width() * 0.5;
    else
        x = std::min(std::max(lowestX, frame.left()), highestX);

    // A frame too tall keeps its top edge (and title bar) on screen and hangs below the bottom.
    double y = frame.top();
    const double lowestY = visible.top() + margin;
    const double highestY = visible.bottom() - margin - frame.height();
    if (lowestY > highestY)
        y = lowestY;
    else
        y = std::min(std::max(lowestY, frame.top()), highestY);

    return QRectF(x, y, frame.width(), frame.height());
}

QJsonValue WindowPlaces::toJson() const
{
    QJsonObject windows;
    for (auto it = byWindow.begin(); it != byWindow.end(); ++it)
        windows.insert(it.key(), entryToJson(it.value()));
    return QJsonObject { { QStringLiteral("byWindow"), windows } };
}

std::optional<WindowPlaces> WindowPlaces::fromJson(const QJsonValue& json)
{
    // toObject() gives an empty object for any other JSON type, so this lookup is harmless before
    // the type check below.
    const QJsonValue windows = json.toObject().value(QLatin1String("byWindow"));
    if (!json.isObject() || !windows.isObject())
        return std::nullopt;
    WindowPlaces places;
    const QJsonObject object = windows.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        std::optional<Entry> entry = entryFromJson(it.value());
        if (!entry)
            return std::nullopt;
        places.byWindow.insert(it.key(), std::move(*entry));
    }
    return places;
}

} // namespace Lumivane
