/*
 * Translates keys between three numberings: stored key codes, X key symbols and the kernel's key
 * codes. One constant table holds a row per key, and each lookup scans it for the number it was
 * given and returns another column of the same row, or nothing. Modifier flags need no table and
 * are tested bit by bit. The XK_ macros defined before keysymdef.h choose which symbol groups it
 * declares, so a row using a symbol of another group needs that group's macro too.
 */
#include "HotKeyMapping.h"

#include "LumivaneCore/KeyCombo.h"

#include <array>
#include <linux/input-event-codes.h>

#define XK_MISCELLANY
#define XK_LATIN1
#include <X11/keysymdef.h>

namespace Lumivane::HotKeyMapping {

namespace {

// One physical key under its three numbers. Each number appears in a single row, so the first
// match of a scan is the only one.
struct Key
{
    std::uint16_t code;
    // Letters are held as small ones, which keyCodeOfKeysym relies on.
    std::uint32_t keysym;
    // The kernel's own number, without the 8 that X and Wayland add.
    std::uint16_t evdev;
};

// Stored key codes by key position, the key symbol that position types on a US keyboard, and the
// kernel's code of the key at that position.
constexpr std::array<Key, 74> keys { {
    { 0, XK_a, KEY_A },
    { 1, XK_s, KEY_S },
    { 2, XK_d, KEY_D },
    { 3, XK_f, KEY_F },
    { 4, XK_h, KEY_H },
    { 5, XK_g, KEY_G },
    { 6, XK_z, KEY_Z },
    { 7, XK_x, KEY_X },
    { 8, XK_c, KEY_C },
    { 9, XK_v, KEY_V },
    { 11, XK_b, KEY_B },
    { 12, XK_q, KEY_Q },
    { 13, XK_w, KEY_W },
    { 14, XK_e, KEY_E },
    { 15, XK_r, KEY_R },
    { 16, XK_y, KEY_Y },
    { 17, XK_t, KEY_T },
    { 18, XK_1, KEY_1 },
    { 19, XK_2, KEY_2 },
    { 20, XK_3, KEY_3 },
    { 21, XK_4, KEY_4 },
    { 22, XK_6, KEY_6 },
    { 23, XK_5, KEY_5 },
    { 24, XK_equal, KEY_EQUAL },
    { 25, XK_9, KEY_9 },
    { 26, XK_7, KEY_7 },
    { 27, XK_minus, KEY_MINUS },
    { 28, XK_8, KEY_8 },
    { 29, XK_0, KEY_0 },
    { 30, XK_bracketright, KEY_RIGHTBRACE },
    { 31, XK_o, KEY_O },
    { 32, XK_u, KEY_U },
    { 33, XK_bracketleft, KEY_LEFTBRACE },
    { 34, XK_i, KEY_I },
    { 35, XK_p, KEY_P },
    { 36, XK_Return, KEY_ENTER },
    { 37, XK_l, KEY_L },
    { 38, XK_j, KEY_J },
    { 39, XK_apostrophe, KEY_APOSTROPHE },
    { 40, XK_k, KEY_K },
    { 41, XK_semicolon, KEY_SEMICOLON },
    { 42, XK_backslash, KEY_BACKSLASH },
    { 43, XK_comma, KEY_COMMA },
    { 44, XK_slash, KEY_SLASH },
    { 45, XK_n, KEY_N },
    { 46, XK_m, KEY_M },
    { 47, XK_period, KEY_DOT },
    { 48, XK_Tab, KEY_TAB },
    { 49, XK_space, KEY_SPACE },
    { 50, XK_grave, KEY_GRAVE },
    { 51, XK_BackSpace, KEY_BACKSPACE },
    { 53, XK_Escape, KEY_ESC },
    { 76, XK_KP_Enter, KEY_KPENTER },
    { 96, XK_F5, KEY_F5 },
    { 97, XK_F6, KEY_F6 },
    { 98, XK_F7, KEY_F7 },
    { 99, XK_F3, KEY_F3 },
    { 100, XK_F8, KEY_F8 },
    { 101, XK_F9, KEY_F9 },
    { 103, XK_F11, KEY_F11 },
    { 109, XK_F10, KEY_F10 },
    { 111, XK_F12, KEY_F12 },
    { 115, XK_Home, KEY_HOME },
    { 116, XK_Prior, KEY_PAGEUP },
    { 117, XK_Delete, KEY_DELETE },
    { 118, XK_F4, KEY_F4 },
    { 119, XK_End, KEY_END },
    { 120, XK_F2, KEY_F2 },
    { 121, XK_Next, KEY_PAGEDOWN },
    { 122, XK_F1, KEY_F1 },
    { 123, XK_Left, KEY_LEFT },
    { 124, XK_Right, KEY_RIGHT },
    { 125, XK_Down, KEY_DOWN },
    { 126, XK_Up, KEY_UP },
} };

} // namespace

std::optional<std::uint32_t> keysym(std::uint16_t keyCode)
{
    // Code 0 is a real key, the A position, so a miss has to be an empty optional and cannot be
    // reported as zero.
    for (const Key& key : keys) {
        if (key.code == keyCode)
            return key.keysym;
    }
    return std::nullopt;
}

std::optional<std::uint16_t> keyCodeOfKeysym(std::uint32_t keysym)
{
    // Shortcuts name letters in either case.
    if (keysym >= XK_A && keysym <= XK_Z)
        keysym += XK_a - XK_A;
    // Only letters were folded: XK_Q becomes XK_q and gives 12, while XK_exclam, typed with Shift
    // on the 1 key, matches no row.
    for (const Key& key : keys) {
        if (key.keysym == keysym)
            return key.code;
    }
    return std::nullopt;
}

std::optional<std::uint16_t> keyCodeOfScanCode(std::uint32_t scanCode)
{
    // X and Wayland number keys by the kernel's code plus 8.
    constexpr std::uint32_t xOffset = 8;
    // The subtraction below is unsigned and would wrap around for anything under 8.
    if (scanCode < xOffset)
        return std::nullopt;
    // Scan code 38 less 8 is 30, which is KEY_A, so the result is stored code 0. No key symbol is
    // consulted, which keeps the active layout out of it.
    for (const Key& key : keys) {
        if (key.evdev == scanCode - xOffset)
            return key.code;
    }
    return std::nullopt;
}

KeyModifiers modifiers(std::uint64_t flags)
{
    // Each mask is tested alone, so flags with option and shift set give alt and shift true and
    // the other two false. Designated initialisers must follow the order in which KeyModifiers
    // declares its members.
    return {
        .alt = (flags & KeyCombo::option) != 0,
        .shift = (flags & KeyCombo::shift) != 0,
        .control = (flags & KeyCombo::control) != 0,
        .super = (flags & KeyCombo::command) != 0,
    };
}

} // namespace Lumivane::HotKeyMapping
