/*
 * Writes an EDID into the RandR output property of that name over a short-lived connection to an X
 * display. Each change is confirmed by the server before the next, so a true result means that the
 * property is in place on the outputs asked for.
 */
#pragma once

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <xcb/randr.h>
#include <xcb/xcb.h>

namespace Lumivane::Testing {

// Shows an EDID on the X server's outputs, the first only or every one, as a driver does for the monitor
// on each.
enum class Outputs
{
    first,
    every,
};

inline bool showEDID(const QByteArray& display, const QByteArray& edid, Outputs which)
{
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(display.constData(), nullptr), &xcb_disconnect);
    // xcb_connect returns an object even when it fails, so the error check is what tells, and the
    // object still has to be disconnected.
    xcb_connection_t* const c = connection.get();
    if (xcb_connection_has_error(c))
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::unique_ptr<xcb_randr_get_screen_resources_current_reply_t, decltype(&std::free)> resources(
        xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, root), nullptr),
        &std::free);
    // The 0 has the server create the atom if no one has used the name yet; 4 is the name's
    // length.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 4, "EDID"), nullptr), &std::free);
    if (!resources || !atom || xcb_randr_get_screen_resources_current_outputs_length(resources.get()) < 1)
        return false;
    // Points into the reply held by resources, which must outlive the loop.
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = which == Outputs::first
        ? 1
        : xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    for (int i = 0; i < count; ++i) {
        // The check waits for the server's verdict. The format of 8 bits makes the length a count
        // of bytes, so a 128-byte EDID is sent as 128 items. A failure ends the loop, and outputs
        // already changed keep the new value.
        xcb_generic_error_t* const error = xcb_request_check(c,
            xcb_randr_change_output_property_checked(c, outputs[i], atom->atom, XCB_ATOM_INTEGER, 8,
                XCB_PROP_MODE_REPLACE, static_cast<std::uint32_t>(edid.size()), edid.constData()));
        std::free(error);
        if (error)
            return false;
    }
    return true;
}

} // namespace Lumivane::Testing
