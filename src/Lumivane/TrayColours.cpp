/*
 * Finds the window that owns a screen's tray selection, reads the colour property from it and
 * turns the first three values into a colour. Each step needs the answer of the one before it, and
 * a missing answer ends the lookup with no colour. The check of the values is kept apart from the
 * X11 traffic, so it works on plain numbers without a display.
 */
#include "TrayColours.h"

#include <QByteArray>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace Lumivane {

namespace {

constexpr std::size_t colourValues = 12;

// XCB hands out replies allocated with malloc, so they must go to std::free and not to delete.
template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* connection, const QByteArray& name)
{
    // The 1 asks only for an atom that already exists: a name no client has interned gives
    // XCB_ATOM_NONE, and no new atom is made.
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

std::optional<QColor> TrayColours::foregroundFrom(const std::vector<std::uint32_t>& values)
{
    if (values.size() != colourValues)
        return std::nullopt;
    // Clamped before the cast to quint16, which would wrap: 65536 would otherwise turn into 0.
    const auto channel
        = [&](std::size_t index) { return int(std::min<std::uint32_t>(values[index], 65535)); };
    return QColor::fromRgba64(quint16(channel(0)), quint16(channel(1)), quint16(channel(2)));
}

std::optional<QColor> TrayColours::foreground()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    int screen = 0;
    if (const char* display = std::getenv("DISPLAY")) {
        // ":0.1" names screen 1; the tray selection is per screen.
        const QByteArray name(display);
        // A dot counts only after the last colon, since one before it belongs to the host name.
        // ":0" has no dot, giving -1 against 0, and keeps screen 0.
        const qsizetype dot = name.lastIndexOf('.');
        if (dot > name.lastIndexOf(':'))
            screen = name.mid(dot + 1).toInt();
    }
    const xcb_atom_t selection = atom(connection, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen));
    const xcb_atom_t colours = atom(connection, "_NET_SYSTEM_TRAY_COLORS");
    if (selection == XCB_ATOM_NONE || colours == XCB_ATOM_NONE)
        return std::nullopt;
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr),
        &std::free);
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return std::nullopt;
    const Reply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, owner->owner, colours, XCB_ATOM_CARDINAL, 0, colourValues),
            nullptr),
        &std::free);
    // A property that is not set comes back as a reply of format 0, so a tray without published
    // colours ends here.
    if (!property || property->format != 32)
        return std::nullopt;
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
    // The length is in bytes: 48 bytes make the twelve values that foregroundFrom accepts.
    const int count = xcb_get_property_value_length(property.get()) / 4;
    return foregroundFrom(std::vector<std::uint32_t>(data, data + count));
}

} // namespace Lumivane
