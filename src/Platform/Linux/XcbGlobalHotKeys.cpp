/*
 * Turns a keysym and modifiers into passive grabs and reports matching key presses as signals. The
 * connection opens on first use and is replaced once it is in error; connection() is the one place
 * that does so, and the other methods reach the server through m_connection. registerHotKey looks
 * up keycodes, sends the grabs, waits for their outcome and records them in m_grabs. readEvents,
 * run by the socket notifier and around registration, compares each key press with that list.
 * ungrab also consults the list, so entries must be added after success and erased before release.
 */
#include "XcbGlobalHotKeys.h"

#include "XcbWait.h"

#include <QSocketNotifier>
#include <algorithm>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace Lumivane {

namespace {

// Bounds a single wait, not a whole call. Registering over a fresh connection waits up to four
// times (modifier mapping, keyboard mapping twice, the grabs), so about two seconds at worst.
constexpr std::chrono::milliseconds replyTimeout { 500 };
constexpr std::uint8_t badAccess = 10;

} // namespace

struct XcbGlobalHotKeys::Connection
{
    struct Disconnect
    {
        void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
    };
    std::unique_ptr<xcb_connection_t, Disconnect> connection;
    xcb_window_t root = XCB_NONE;
    std::uint16_t numLock = XCB_MOD_MASK_2;

    xcb_connection_t* get() const { return connection.get(); }
};

XcbGlobalHotKeys::XcbGlobalHotKeys(QByteArray displayName, QObject* parent)
    : GlobalHotKeys(parent)
    , m_displayName(std::move(displayName))
{ }

XcbGlobalHotKeys::~XcbGlobalHotKeys()
{
    if (m_connection && !xcb_connection_has_error(m_connection->get())) {
        for (const auto& [id, grab] : m_grabs)
            ungrab(grab);
        // xcb only queues the ungrab requests; the flush sends them before the connection closes.
        xcb_flush(m_connection->get());
    }
}

QByteArray XcbGlobalHotKeys::sessionDisplay()
{
    // Wayland is ruled out first because DISPLAY is often set there too, for Xwayland, where grabs
    // would not see the keys typed into native Wayland windows.
    if (qgetenv("XDG_SESSION_TYPE") == "wayland" || !qgetenv("WAYLAND_DISPLAY").isEmpty())
        return {};
    return qgetenv("DISPLAY");
}

std::uint16_t XcbGlobalHotKeys::modifierMask(KeyModifiers modifiers)
{
    std::uint16_t mask = 0;
    if (modifiers.control)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers.alt)
        mask |= XCB_MOD_MASK_1;
    if (modifiers.shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers.super)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

std::vector<std::uint16_t> XcbGlobalHotKeys::lockVariants(std::uint16_t numLockMask)
{
    // X compares a grab's modifiers exactly, so a grab for Control alone would not fire with Caps
    // Lock on. With Num Lock on Mod2 (0x10) the list is 0, 0x02, 0x10 and 0x12.
    return { 0, XCB_MOD_MASK_LOCK, numLockMask, std::uint16_t(XCB_MOD_MASK_LOCK | numLockMask) };
}

XcbGlobalHotKeys::Connection* XcbGlobalHotKeys::connection()
{
    if (m_connection && !xcb_connection_has_error(m_connection->get()))
        return m_connection.get();
    // The notifier goes before the connection, since closing the connection closes the descriptor
    // it watches. The server releases a client's grabs when it disconnects, so the list is emptied
    // as well.
    delete m_notifier;
    m_notifier = nullptr;
    m_connection.reset();
    m_grabs.clear();
    if (m_displayName.isEmpty())
        return nullptr;
    auto next = std::make_unique<Connection>();
    int screenNumber = 0;
    next->connection.reset(xcb_connect(m_displayName.constData(), &screenNumber));
    if (xcb_connection_has_error(next->get()))
        return nullptr;
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(next->get()));
    // The display name can select a screen, and xcb reports its number; the iterator is stepped
    // that far to find its root window.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return nullptr;
    next->root = screens.data->root;
    m_connection = std::move(next);
    // Must follow the move above: numLockMask and keycodesFor both reach the server through
    // m_connection.
    m_connection->numLock = numLockMask();
    m_notifier
        = new QSocketNotifier(xcb_get_file_descriptor(m_connection->get()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XcbGlobalHotKeys::readEvents);
    return m_connection.get();
}

// More than a query: it may open a connection, or replace a broken one and so forget the recorded
// grabs.
bool XcbGlobalHotKeys::isAvailable()
{
    return connection() != nullptr;
}

// Needs a connection in m_connection. The result is empty both when no key carries the keysym and
// when the server does not answer in time.
std::vector<std::uint8_t> XcbGlobalHotKeys::keycodesFor(std::uint32_t keysym)
{
    xcb_connection_t* c = m_connection->get();
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const auto mapping = xcbReply<xcb_get_keyboard_mapping_reply_t>(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, std::uint8_t(count)).sequence, replyTimeout);
    std::vector<std::uint8_t> keycodes;
    if (!mapping || mapping->keysyms_per_keycode == 0)
        return keycodes;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
    const int perKeycode = mapping->keysyms_per_keycode;
    for (int index = 0; index < length; ++index) {
        // Only the first two columns (the key alone and with Shift) name the key itself.
        if (index % perKeycode < 2 && keysyms[index] == keysym) {
            // The table holds perKeycode entries for each keycode in turn. With min_keycode 8 and
            // 7 columns, index 210 is column 0 of keycode 8 + 30 = 38.
            const auto keycode = std::uint8_t(setup->min_keycode + index / perKeycode);
            // A key can carry the same keysym in both columns; a second entry would only repeat
            // its grabs.
            if (std::find(keycodes.begin(), keycodes.end(), keycode) == keycodes.end())
                keycodes.push_back(keycode);
        }
    }
    return keycodes;
}

std::uint16_t XcbGlobalHotKeys::numLockMask()
{
    constexpr std::uint32_t numLockKeysym = 0xff7f;
    xcb_connection_t* c = m_connection->get();
    const auto mapping
        = xcbReply<xcb_get_modifier_mapping_reply_t>(c, xcb_get_modifier_mapping(c).sequence, replyTimeout);
    const std::vector<std::uint8_t> numLockKeys = keycodesFor(numLockKeysym);
    if (!mapping || numLockKeys.empty())
        return XCB_MOD_MASK_2;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    // Shift, Lock and Control are never Num Lock; Mod1 to Mod5 follow them.
    for (int modifier = 3; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            // The reply lists perModifier keycodes for each of the eight modifiers, with 0 for
            // unused places. With 4 places each, Mod2 (modifier 4) owns entries 16 to 19, and a
            // match there returns 1 << 4 = 0x10.
            const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
            if (keycode != 0
                && std::find(numLockKeys.begin(), numLockKeys.end(), keycode) != numLockKeys.end())
                return std::uint16_t(1U << modifier);
        }
    }
    return XCB_MOD_MASK_2;
}

GlobalHotKeys::Registration XcbGlobalHotKeys::registerHotKey(
    HotKeyID id, std::uint32_t keysym, KeyModifiers modifiers)
{
    // An id holds at most one combination. The old one is released first, so it is gone even when
    // the new registration fails.
    unregisterHotKey(id);
    Connection* session = connection();
    if (!session)
        return Registration::unavailable;
    xcb_connection_t* c = session->get();
    Grab grab { keycodesFor(keysym), modifierMask(modifiers) };
    // Waiting for a reply also moves arriving events from the socket into xcb's own queue, where
    // the notifier does not notice them. They are therefore handed out here, and again after the
    // grabs are answered.
    readEvents();
    if (grab.keycodes.empty())
        return Registration::noSuchKey;

    // A key found on two keycodes needs 2 x 4 = 8 grabs. Checked requests keep their errors for
    // the loop below instead of mixing them into the event queue.
    std::vector<xcb_void_cookie_t> cookies;
    for (const std::uint8_t keycode : grab.keycodes) {
        for (const std::uint16_t locks : lockVariants(session->numLock)) {
            cookies.push_back(xcb_grab_key_checked(c, 1, session->root, grab.modifiers | locks, keycode,
                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    // One round trip answers every grab before it.
    const XcbWaitResult sync = xcbWait(c, xcb_get_input_focus(c).sequence, replyTimeout);
    std::free(sync.reply);
    bool taken = false;
    bool answered = sync.completed;
    for (const xcb_void_cookie_t cookie : cookies) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // Once the later request is answered, the outcome of each grab is known and the poll does
        // not block: no error means granted, BadAccess means taken. Another error, or a missing
        // answer, ends the polling and makes the result unavailable unless a grab was already
        // found taken.
        if (answered && xcb_poll_for_reply(c, cookie.sequence, &reply, &error)) {
            taken = taken || (error && error->error_code == badAccess);
            answered = answered && (!error || error->error_code == badAccess);
        } else {
            answered = false;
        }
        std::free(reply);
        std::free(error);
    }
    readEvents();
    if (!answered || taken) {
        // Some lock variants may have been granted before one was refused, so the whole set is
        // released. The grab is not in m_grabs yet, so only an equal combination under another id
        // keeps it.
        ungrab(grab);
        xcb_flush(c);
        return taken ? Registration::taken : Registration::unavailable;
    }
    m_grabs.emplace_back(id, std::move(grab));
    return Registration::registered;
}

void XcbGlobalHotKeys::unregisterHotKey(HotKeyID id)
{
    const auto found
        = std::find_if(m_grabs.begin(), m_grabs.end(), [&](const auto& entry) { return entry.first == id; });
    if (found == m_grabs.end())
        return;
    // Copied and erased before the release, because ungrab leaves alone a combination it still
    // finds in m_grabs.
    const Grab grab = found->second;
    m_grabs.erase(found);
    if (m_connection && !xcb_connection_has_error(m_connection->get())) {
        ungrab(grab);
        xcb_flush(m_connection->get());
    }
}

void XcbGlobalHotKeys::ungrab(const Grab& grab)
{
    // Grabs of the same combination by another hot key of ours stay.
    for (const auto& [otherID, other] : m_grabs) {
        if (other.modifiers == grab.modifiers && other.keycodes == grab.keycodes)
            return;
    }
    for (const std::uint8_t keycode : grab.keycodes) {
        for (const std::uint16_t locks : lockVariants(m_connection->numLock))
            xcb_ungrab_key(m_connection->get(), keycode, m_connection->root, grab.modifiers | locks);
    }
}

void XcbGlobalHotKeys::readEvents()
{
    if (!m_connection)
        return;
    std::vector<HotKeyID> pressedIDs;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection->get())) {
        const XcbReply<xcb_generic_event_t> owned(event);
        // The top bit only marks events made with SendEvent, so it is masked off before the
        // comparison.
        if ((event->response_type & 0x7F) != XCB_KEY_PRESS)
            continue;
        const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
        const std::uint16_t locks = XCB_MOD_MASK_LOCK | m_connection->numLock;
        // Leaves just the modifiers a hot key can name. Control with Num Lock on Mod2 arrives as
        // 0x14, and removing the locks (0x12) gives 0x04, Control. The 0xFF drops the mouse button
        // and keyboard group bits above the modifiers.
        const std::uint16_t held = press->state & ~locks & 0xFF;
        for (const auto& [id, grab] : m_grabs) {
            if (grab.modifiers == held
                && std::find(grab.keycodes.begin(), grab.keycodes.end(), press->detail)
                    != grab.keycodes.end())
                pressedIDs.push_back(id);
        }
    }
    // A connection in error stays readable for ever (the server hung up): no more waiting on it.
    if (m_notifier && xcb_connection_has_error(m_connection->get())) {
        m_notifier->setEnabled(false);
        // Not deleted at once, because this method may be running from the notifier's own
        // activated signal.
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    // Signals go out after reading, so that a slot may register or unregister hot keys.
    for (const HotKeyID id : pressedIDs)
        Q_EMIT pressed(id);
}

} // namespace Lumivane
