/*
 * Takes the X11 keyboard in the constructor and gives it back in the destructor, so the grab lasts
 * as long as the object. The factory returns an object only when the server agreed to the grab,
 * and null otherwise.
 */
#include "KeyboardGrab.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <xcb/xcb.h>

namespace Lumivane {

KeyboardGrab::KeyboardGrab(xcb_connection_t* connection, std::uint32_t window)
    : m_connection(connection)
{
    if (!m_connection || window == XCB_WINDOW_NONE)
        return;
    const xcb_grab_keyboard_cookie_t cookie = xcb_grab_keyboard(
        m_connection, 0, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_grab_keyboard_reply_t* const reply = xcb_grab_keyboard_reply(m_connection, cookie, nullptr);
    // A missing reply and a refusal, such as another client holding the keyboard, both leave this
    // false, and the destructor then sends nothing to the server.
    m_held = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
}

KeyboardGrab::~KeyboardGrab()
{
    if (!m_held)
        return;
    xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
    // A round trip, so that the keyboard is free before anything that follows asks for it.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

std::unique_ptr<KeyboardGrab> KeyboardGrab::forWindow(QWindow* window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto* const x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return nullptr;
    auto grab = std::make_unique<KeyboardGrab>(x11->connection(), std::uint32_t(window->winId()));
    if (!grab->held())
        return nullptr;
    return grab;
}

} // namespace Lumivane
