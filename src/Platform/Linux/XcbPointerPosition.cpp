/*
 * Asks the X server where the pointer is, with one short round trip per call. The connection is
 * opened on the first call, kept for later ones and replaced when it is in error; a missing
 * display, a failure or a late answer gives no position.
 */
#include "XcbPointerPosition.h"

#include "XcbWait.h"

namespace Lumivane {

namespace {

constexpr std::chrono::milliseconds replyTimeout { 50 };

} // namespace

struct XcbPointerPosition::Connection
{
    struct Disconnect
    {
        void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
    };
    std::unique_ptr<xcb_connection_t, Disconnect> connection;
    xcb_window_t root = XCB_NONE;
};

XcbPointerPosition::XcbPointerPosition(QByteArray displayName)
    : m_displayName(std::move(displayName))
{ }

XcbPointerPosition::~XcbPointerPosition() = default;

std::optional<QPointF> XcbPointerPosition::location()
{
    // Held through the round trip too, so simultaneous callers take turns and none sees the
    // connection replaced under it.
    std::lock_guard lock(m_mutex);
    if (m_displayName.isEmpty())
        return std::nullopt;
    if (!m_connection || xcb_connection_has_error(m_connection->connection.get())) {
        // Built aside and stored only once its root window is known; after a failure the next call
        // tries again.
        auto next = std::make_unique<Connection>();
        int screenNumber = 0;
        next->connection.reset(xcb_connect(m_displayName.constData(), &screenNumber));
        if (xcb_connection_has_error(next->connection.get()))
            return std::nullopt;
        auto screens = xcb_setup_roots_iterator(xcb_get_setup(next->connection.get()));
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        if (!screens.rem)
            return std::nullopt;
        next->root = screens.data->root;
        m_connection = std::move(next);
    }
    xcb_connection_t* c = m_connection->connection.get();
    const auto reply = xcbReply<xcb_query_pointer_reply_t>(
        c, xcb_query_pointer(c, m_connection->root).sequence, replyTimeout);
    // With the pointer on another screen, the coordinates would not belong to this root window.
    if (!reply || !reply->same_screen)
        return std::nullopt;
    return QPointF(reply->root_x, reply->root_y);
}

} // namespace Lumivane
