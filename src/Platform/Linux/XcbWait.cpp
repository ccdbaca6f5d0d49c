/*
 * Alternates xcb's non-blocking reply check with a poll of the socket until an answer, a
 * connection error or the deadline.
 */
#include "XcbWait.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <xcb/xcbext.h>

namespace Lumivane {

XcbWaitResult xcbWait(xcb_connection_t* connection, unsigned int sequence, std::chrono::milliseconds timeout)
{
    return xcbWait(connection, sequence, std::chrono::steady_clock::now() + timeout);
}

XcbWaitResult xcbWait(
    xcb_connection_t* connection, unsigned int sequence, std::chrono::steady_clock::time_point deadline)
{
    using Clock = std::chrono::steady_clock;
    XcbWaitResult result;
    if (xcb_flush(connection) <= 0)
        return result;
    for (;;) {
        xcb_generic_error_t* error = nullptr;
        // Checked before polling, since the reply may already be in xcb's queue and the socket
        // would then stay silent.
        if (xcb_poll_for_reply(connection, sequence, &result.reply, &error)) {
            result.completed = true;
            result.error.reset(error);
            return result;
        }
        if (xcb_connection_has_error(connection))
            return result;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd fd { xcb_get_file_descriptor(connection), POLLIN, 0 };
        // The added millisecond makes up for truncation: 3.7 ms left counts as 3 and polls for 4.
        // Longer waits are split into rounds of about a minute.
        if (::poll(&fd, 1, int(std::min<long long>(left.count(), 60000)) + 1) < 0 && errno != EINTR)
            break;
    }
    // Lets xcb drop the reply if it still arrives.
    xcb_discard_reply(connection, sequence);
    return result;
}

} // namespace Lumivane
