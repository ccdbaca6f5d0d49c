#pragma once

#include <chrono>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace Lumivane {

struct XcbFree
{
    void operator()(void* pointer) const { std::free(pointer); }
};

template<typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

// The outcome of one request waited for with a deadline.
struct XcbWaitResult
{
    // The server answered (with a reply, an error or, for a request without reply, nothing).
    bool completed = false;
    void* reply = nullptr;
    XcbReply<xcb_generic_error_t> error;
};

// Flushes the connection and waits for the answer to one request, reading the connection's socket only
// while it is readable and for at most `timeout`. A request not answered in time has its reply dropped.
XcbWaitResult xcbWait(xcb_connection_t* connection, unsigned int sequence, std::chrono::milliseconds timeout);
// The same, waiting until `deadline`: one deadline can bound several requests.
XcbWaitResult xcbWait(
    xcb_connection_t* connection, unsigned int sequence, std::chrono::steady_clock::time_point deadline);

// The typed reply to one request; nothing on an error, a timeout or a broken connection.
template<typename T>
XcbReply<T> xcbReply(xcb_connection_t* connection, unsigned int sequence, std::chrono::milliseconds timeout)
{
    XcbWaitResult result = xcbWait(connection, sequence, timeout);
    return XcbReply<T>(static_cast<T*>(result.reply));
}

} // namespace Lumivane
