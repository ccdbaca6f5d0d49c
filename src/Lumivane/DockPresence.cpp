/*
 * Keeps the application's windows in or out of the taskbar on X11. apply stores the wish and marks
 * the windows that exist, and decorate gives the stored wish to a window that opens later. Both
 * end in setSkipTaskbar, which writes a window property or messages the window manager, depending
 * on whether the window is visible.
 */
#include "DockPresence.h"

#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

namespace Lumivane {

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // The 0 has the server create the atom if it does not exist yet. The reply is allocated by xcb
    // and must be freed here.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

} // namespace

DockPresence::DockPresence(QObject* parent)
    : QObject(parent)
{ }

void DockPresence::apply(bool show)
{
    // An unset m_shown equals neither true nor false, so the first call gets through.
    if (m_shown == show)
        return;
    const bool first = !m_shown.has_value();
    m_shown = show;
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows)
        decorate(window);
    // The first call sets the starting state and must not pull the focus to a window.
    if (first)
        return;
    for (QWindow* window : windows) {
        if (window->isVisible() && !(window->flags() & Qt::WindowDoesNotAcceptFocus)) {
            window->requestActivate();
            break;
        }
    }
}

void DockPresence::decorate(QWindow* window) const
{
    // Tests whether a wish exists, not its value; before the first apply the window is left alone.
    if (m_shown)
        setSkipTaskbar(window, !*m_shown);
}

void DockPresence::setSkipTaskbar(QWindow* window, bool skip)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE)
        return;
    // winId creates the native window if there is none yet, so the property has a target even
    // before the first show.
    const auto id = xcb_window_t(window->winId());
    if (!window->isVisible()) {
        // An unmapped window: the window manager reads the state when the window maps.
        if (skip)
            xcb_change_property(
                connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &skipTaskbar);
        xcb_flush(connection);
        return;
    }
    // A mapped window: ask the window manager (_NET_WM_STATE_ADD = 1, _NET_WM_STATE_REMOVE = 0).
    const xcb_window_t root
        = window->screen() ? xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root : 0;
    // For skip the data reads 1, the atom, 0, 1: add, this state, no second state, sent by a
    // normal application.
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = state;
    event.data.data32[0] = skip ? 1 : 0;
    event.data.data32[1] = skipTaskbar;
    event.data.data32[3] = 1;
    xcb_send_event(connection, 0, root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&event));
    // xcb buffers requests, so without a flush this one could wait unsent.
    xcb_flush(connection);
}

} // namespace Lumivane
