#pragma once

#include <cstdint>
#include <memory>

struct xcb_connection_t;
class QWindow;

namespace Lumivane {

// The keyboard of an X11 display held for one window: while it is held every key goes to that window,
// the desktop's own shortcuts included. Given back when the object goes.
class KeyboardGrab
{
public:
    // Asks the server at once; held() tells whether it agreed.
    KeyboardGrab(xcb_connection_t* connection, std::uint32_t window);
    ~KeyboardGrab();

    KeyboardGrab(const KeyboardGrab&) = delete;
    KeyboardGrab& operator=(const KeyboardGrab&) = delete;

    bool held() const { return m_held; }

    // A grab for the window on the application's own X connection; nothing off X11 or when the server
    // refuses it.
    static std::unique_ptr<KeyboardGrab> forWindow(QWindow* window);

private:
    xcb_connection_t* m_connection;
    bool m_held = false;
};

} // namespace Lumivane
