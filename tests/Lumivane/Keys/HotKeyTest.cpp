/*
 * Tests the way from a stored shortcut to the action it runs. The mapping turns a stored key code
 * and flags into an X key symbol and modifiers, the global hot keys grab that combination, and a
 * hot key runs its action for presses that carry its own identifier. The dark mode shortcut adds
 * states and recorder events on top. Simulated keys cover the logic; a private X server with a
 * second client faking key events covers the real grabs, whose presses arrive through the event
 * loop and must be waited for.
 */
#include "Linux/XcbGlobalHotKeys.h"
#include "Lumivane/AppTestSupport.h"
#include "Lumivane/Keys/DarkModeShortcut.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/HotKeyMapping.h"
#include "LumivaneCore/Notifications.h"
#include "Simulated/SimulatedGlobalHotKeys.h"
#include "common/PrivateXServer.h"
#include "common/RunUntil.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <memory>
#include <set>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#define XK_MISCELLANY
#define XK_LATIN1
#include <X11/keysymdef.h>

using namespace Lumivane;

namespace {

TEST(HotKeyMappingTest, ModifierTable)
{
    // One row covers both steps: stored flags to neutral modifiers, then modifiers to the mask X
    // uses.
    struct Case
    {
        std::uint64_t flags;
        KeyModifiers modifiers;
        std::uint16_t mask;
    };
    const Case cases[] = {
        { 0, {}, 0 },
        { KeyCombo::control, { .control = true }, XCB_MOD_MASK_CONTROL },
        { KeyCombo::option, { .alt = true }, XCB_MOD_MASK_1 },
        { KeyCombo::shift, { .shift = true }, XCB_MOD_MASK_SHIFT },
        { KeyCombo::command, { .super = true }, XCB_MOD_MASK_4 },
        // The stored default: Control, Option and Command.
        { 0x1C0000, { .alt = true, .control = true, .super = true },
            XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4 },
        // Caps Lock (0x10000), the numeric pad and function flags do not count.
        { 0x10000 | 0x200000 | 0x800000 | KeyCombo::shift, { .shift = true }, XCB_MOD_MASK_SHIFT },
    };
    for (const auto& c : cases) {
        const KeyModifiers modifiers = HotKeyMapping::modifiers(c.flags);
        EXPECT_EQ(modifiers, c.modifiers) << std::hex << c.flags;
        EXPECT_EQ(XcbGlobalHotKeys::modifierMask(modifiers), c.mask) << std::hex << c.flags;
    }
    // An X grab fires only when the modifier state matches exactly, so a lock that is on would
    // hide the key. Each combination is therefore needed with every mix of Caps Lock and the given
    // Num Lock mask: 0, 2, 16 and 18 here. The comparison also fixes their order.
    EXPECT_EQ(XcbGlobalHotKeys::lockVariants(XCB_MOD_MASK_2),
        (std::vector<std::uint16_t> {
            0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2 }));
}

TEST(HotKeyMappingTest, KeyTable)
{
    // Stored codes follow neither the alphabet nor the digits: 2 is d and 0 is a. As 0 is a real
    // key, a code without a key has to give nullopt and not 0.
    const std::pair<std::uint16_t, std::optional<std::uint32_t>> cases[] = {
        { 2, XK_d },
        { 0, XK_a },
        { 18, XK_1 },
        { 29, XK_0 },
        { 36, XK_Return },
        { 49, XK_space },
        { 53, XK_Escape },
        { 122, XK_F1 },
        { 111, XK_F12 },
        { 126, XK_Up },
        { 10, std::nullopt },
        { 0xFFFF, std::nullopt },
    };
    for (const auto& [code, keysym] : cases)
        EXPECT_EQ(HotKeyMapping::keysym(code), keysym) << code;
}

TEST(HotKeyTest, RunsOnlyPressesWithOurSignatureAndNumber)
{
    SimulatedGlobalHotKeys keys;
    int toggles = 0;
    // Registers at once, on construction. The action refers to the counter and the hot key to the
    // simulated keys, so both are declared first and outlive it.
    HotKey darkMode(keys, 2, 0x1C0000, [&] { ++toggles; });
    ASSERT_TRUE(darkMode.isRegistered());
    // The recorder's probe with the same number, on another combination.
    const HotKeyID probe { HotKeyID::fourCharCode("LVKT"), darkMode.id() };
    ASSERT_EQ(keys.registerHotKey(probe, XK_k, { .control = true }), GlobalHotKeys::Registration::registered);

    // The press carries the right number under another signature, so it must not run the action.
    keys.press({ XK_k, { .control = true } });
    EXPECT_EQ(toggles, 0);
    // Dispatching by hand gives the same answer as the press: false means that no hot key took the
    // identifier.
    EXPECT_FALSE(HotKey::dispatch(probe));
    EXPECT_EQ(toggles, 0);
    keys.press({ XK_d, { .alt = true, .control = true, .super = true } });
    EXPECT_EQ(toggles, 1);

    // Numbers grow with each hot key, so two alive at the same time cannot be mistaken for each
    // other.
    HotKey other(keys, 0, KeyCombo::command, [] {});
    EXPECT_GT(other.id(), darkMode.id());
    darkMode.unregister();
    // Even the exact identifier finds nothing once the hot key is unregistered, so a press that is
    // delivered late would do nothing.
    EXPECT_FALSE(HotKey::dispatch({ HotKey::signature, darkMode.id() }));
    keys.press({ XK_d, { .alt = true, .control = true, .super = true } });
    EXPECT_EQ(toggles, 1);
}

TEST(HotKeyTest, ShortcutStatesFollowTheSettingsAndTheRecorder)
{
    QTemporaryDir folder;
    FlightRecorder recorder(processClock(), folder.path());
    SimulatedGlobalHotKeys keys;
    int toggles = 0;
    DarkModeShortcut shortcut(keys, recorder, [&] { ++toggles; });
    const KeyCombo combo(2, 0x1C0000);
    // The same combination as the stored one, in the terms of the simulated keys: code 2 is the d
    // key and the flags are Control, Alt and Super.
    const SimulatedGlobalHotKeys::Combo pressed { XK_d, { .alt = true, .control = true, .super = true } };

    // The first argument says whether the shortcut is switched on, the last whether the recorder
    // is listening for a new one.
    shortcut.registerShortcut(true, combo, false);
    EXPECT_EQ(shortcut.state(), DarkModeShortcut::State::registered);
    keys.press(pressed);
    EXPECT_EQ(toggles, 1);

    shortcut.registerShortcut(true, combo, true);
    EXPECT_EQ(shortcut.state(), DarkModeShortcut::State::listening);
    // While the recorder listens, the old combination is given back, so pressing it must not
    // toggle anything.
    EXPECT_TRUE(keys.registered().empty());
    keys.press(pressed);
    EXPECT_EQ(toggles, 1);

    shortcut.registerShortcut(false, combo, false);
    EXPECT_EQ(shortcut.state(), DarkModeShortcut::State::off);
    EXPECT_TRUE(keys.registered().empty());

    keys.holdElsewhere(pressed);
    shortcut.registerShortcut(true, combo, false);
    EXPECT_EQ(shortcut.state(), DarkModeShortcut::State::taken);
    const QList<QJsonObject> events = Testing::recordedEvents(recorder, folder.path());
    // Only the refused registration left an event; registering, listening and switching off
    // recorded nothing.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(
        events[0].value(QStringLiteral("event")).toString(), QStringLiteral("dark-mode-shortcut-taken"));
    EXPECT_EQ(events[0].value(QStringLiteral("combo")).toString(), QStringLiteral("Ctrl+Alt+Super+D"));

    keys.setAvailable(false);
    shortcut.registerShortcut(true, KeyCombo(0, KeyCombo::command), false);
    EXPECT_EQ(shortcut.state(), DarkModeShortcut::State::unavailable);
    // The keys are still unavailable here, yet the answer is about the key: a code without a
    // symbol is reported ahead of the missing service.
    shortcut.registerShortcut(true, KeyCombo(10, KeyCombo::command), false);
    EXPECT_EQ(shortcut.state(), DarkModeShortcut::State::noSuchKey);
    // The count is still 1, so neither of the last two states is recorded as a taken shortcut.
    EXPECT_EQ(Testing::recordedEvents(recorder, folder.path()).size(), 1);
}

TEST(HotKeyTest, ShortcutFollowsItsNotification)
{
    QTemporaryDir folder;
    FlightRecorder recorder(processClock(), folder.path());
    SimulatedGlobalHotKeys keys;
    Notifications hub;
    DarkModeShortcut shortcut(keys, recorder, [] {});
    bool on = true;
    // The settings are fetched through this function when a notification is handled, and it refers
    // to the local flag. Changing the flag does nothing until the next notification.
    shortcut.observe(hub, [&] { return std::pair { on, KeyCombo(2, 0x1C0000) }; });

    hub.post(Notifications::darkModeShortcutChanged, {}, { { QStringLiteral("listening"), true } });
    ASSERT_TRUE(Testing::runUntil([&] { return shortcut.state() == DarkModeShortcut::State::listening; }));
    // A notification without the listening entry counts as not listening, so the shortcut is
    // registered again.
    hub.post(Notifications::darkModeShortcutChanged);
    ASSERT_TRUE(Testing::runUntil([&] { return shortcut.state() == DarkModeShortcut::State::registered; }));
    // Changed before posting, so the handler finds the shortcut switched off whenever it runs.
    on = false;
    hub.post(Notifications::keysChanged);
    hub.post(Notifications::darkModeShortcutChanged, {}, { { QStringLiteral("listening"), false } });
    ASSERT_TRUE(Testing::runUntil([&] { return shortcut.state() == DarkModeShortcut::State::off; }));
}

// The real grabs on a private X server, pressed through XTest by a second client.
class XHotKeyFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!PrivateXServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        server = std::make_unique<PrivateXServer>();
        ASSERT_TRUE(server->isRunning()) << server->errorString().toStdString();
        presser = xcb_connect(server->displayName().constData(), nullptr);
        // xcb_connect does not return null on failure; the error has to be asked for.
        ASSERT_EQ(xcb_connection_has_error(presser), 0);
        root = xcb_setup_roots_iterator(xcb_get_setup(presser)).data->root;
    }

    void TearDown() override
    {
        // TearDown also runs after a skipped or failed SetUp, when there may be no connection yet.
        // A test that disconnects by itself sets the pointer to null so that it is not closed
        // twice.
        if (presser)
            xcb_disconnect(presser);
    }

    // Finds the key that types a symbol by searching the server's keyboard mapping, with 0 for
    // none, which is no valid X key code. The mapping is one flat array with a fixed number of
    // symbols per key: with 7 per key and a lowest code of 8, index 30 belongs to key 8 + 30 / 7 =
    // 12.
    xcb_keycode_t keycode(xcb_keysym_t keysym) const
    {
        const xcb_setup_t* setup = xcb_get_setup(presser);
        // Both ends count: codes 8 to 255 make 248, which still fits the 8 bits of the request.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            presser, xcb_get_keyboard_mapping(presser, setup->min_keycode, std::uint8_t(count)), nullptr);
        xcb_keycode_t found = 0;
        if (mapping) {
            const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
            const int length = xcb_get_keyboard_mapping_keysyms_length(mapping);
            for (int i = 0; i < length && !found; ++i) {
                if (keysyms[i] == keysym)
                    found = xcb_keycode_t(setup->min_keycode + i / mapping->keysyms_per_keycode);
            }
            // The symbols lie inside the reply, so it may be freed only after the search.
            std::free(mapping);
        }
        return found;
    }

    void fake(std::uint8_t type, xcb_keysym_t keysym)
    {
        const xcb_keycode_t code = keycode(keysym);
        // A failed assertion leaves only this helper; press goes on with its next key, and the
        // test is marked as failed.
        ASSERT_NE(code, 0) << "no key for " << keysym;
        xcb_test_fake_input(presser, type, code, XCB_CURRENT_TIME, root, 0, 0, 0);
    }

    // Holds the modifiers, taps the key, lets go of the modifiers.
    void press(xcb_keysym_t keysym, std::initializer_list<xcb_keysym_t> modifiers)
    {
        for (const xcb_keysym_t modifier : modifiers)
            fake(XCB_KEY_PRESS, modifier);
        fake(XCB_KEY_PRESS, keysym);
        fake(XCB_KEY_RELEASE, keysym);
        for (const xcb_keysym_t modifier : modifiers)
            fake(XCB_KEY_RELEASE, modifier);
        // xcb buffers requests. Waiting for the reply to this harmless question sends them off and
        // makes sure that the server has handled the fake keys before press returns.
        std::free(xcb_get_input_focus_reply(presser, xcb_get_input_focus(presser), nullptr));
    }

    std::unique_ptr<PrivateXServer> server;
    xcb_connection_t* presser = nullptr;
    xcb_window_t root = XCB_NONE;
};

TEST_F(XHotKeyFixture, RegisteredShortcutTogglesWhateverTheLocks)
{
    XcbGlobalHotKeys keys(server->displayName());
    ASSERT_TRUE(keys.isAvailable());
    int toggles = 0;
    HotKey darkMode(keys, 2, 0x1C0000, [&] { ++toggles; });
    // Checked before any key is pressed, so a missing press later cannot be blamed on a refused
    // grab.
    ASSERT_EQ(darkMode.registration(), HotKey::Registration::registered);

    press(XK_d, { XK_Control_L, XK_Alt_L, XK_Super_L });
    ASSERT_TRUE(Testing::runUntil([&] { return toggles == 1; }));

    // Without all the modifiers nothing happens.
    press(XK_d, { XK_Control_L, XK_Alt_L });
    // With Num Lock on it still works.
    press(XK_Num_Lock, {});
    press(XK_d, { XK_Control_L, XK_Alt_L, XK_Super_L });
    // Tapped a second time to switch the lock off again, so that Caps Lock is then tried alone.
    press(XK_Num_Lock, {});
    ASSERT_TRUE(Testing::runUntil([&] { return toggles == 2; }));
    // With Caps Lock on it still works.
    press(XK_Caps_Lock, {});
    press(XK_d, { XK_Control_L, XK_Alt_L, XK_Super_L });
    press(XK_Caps_Lock, {});
    ASSERT_TRUE(Testing::runUntil([&] { return toggles == 3; }));

    // Gives the combination back to the server, so the next press should reach no one here.
    darkMode.unregister();
    press(XK_d, { XK_Control_L, XK_Alt_L, XK_Super_L });
    // Neither the partial combination nor the one given back reaches us.
    QEventLoop settle;
    // There is no event to wait for when nothing should happen, so the loop runs for a fixed time.
    // It has to run, since a wrong press would be delivered through it. The count stays at 3, one
    // each for no lock, Num Lock and Caps Lock.
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_EQ(toggles, 3);
}

TEST_F(XHotKeyFixture, ARecorderProbeNeverToggles)
{
    XcbGlobalHotKeys keys(server->displayName());
    int toggles = 0;
    HotKey darkMode(keys, 2, 0x1C0000, [&] { ++toggles; });
    ASSERT_TRUE(darkMode.isRegistered());
    // Shares its number with the real hot key and differs from it only in the signature.
    const HotKeyID probe { HotKeyID::fourCharCode("LVKT"), darkMode.id() };
    std::vector<HotKeyID> seen;
    // Listens to the raw signal, below the hot keys. Seeing the probe's press there proves that it
    // arrived, so the untouched counter is not just a sign of a lost event.
    QObject::connect(&keys, &GlobalHotKeys::pressed, [&](HotKeyID id) { seen.push_back(id); });
    ASSERT_EQ(keys.registerHotKey(probe, XK_k, { .shift = true, .control = true }),
        GlobalHotKeys::Registration::registered);

    press(XK_k, { XK_Control_L, XK_Shift_L });
    ASSERT_TRUE(Testing::runUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen[0], probe);
    EXPECT_EQ(toggles, 0);
}

TEST_F(XHotKeyFixture, ACombinationHeldByAnotherClientIsTaken)
{
    // The other client grabs Control-Alt-Super-D first.
    XcbGlobalHotKeys other(server->displayName());
    ASSERT_EQ(other.registerHotKey({ 1, 1 }, XK_d, { .alt = true, .control = true, .super = true }),
        GlobalHotKeys::Registration::registered);

    QTemporaryDir folder;
    FlightRecorder recorder(processClock(), folder.path());
    XcbGlobalHotKeys keys(server->displayName());
    int toggles = 0;
    DarkModeShortcut shortcut(keys, recorder, [&] { ++toggles; });
    shortcut.registerShortcut(true, KeyCombo(2, 0x1C0000), false);
    EXPECT_EQ(shortcut.state(), DarkModeShortcut::State::taken);
    // The hot key object exists even though the grab was refused; its own state tells the two
    // cases apart.
    EXPECT_FALSE(shortcut.hotKey()->isRegistered());
    EXPECT_EQ(Testing::recordedEvents(recorder, folder.path()).size(), 1);

    // Another combination is free.
    shortcut.registerShortcut(true, KeyCombo(2, KeyCombo::control | KeyCombo::shift), false);
    // A refusal does not stick: the next free combination is grabbed, and the press below runs the
    // action.
    EXPECT_EQ(shortcut.state(), DarkModeShortcut::State::registered);
    press(XK_d, { XK_Control_L, XK_Shift_L });
    EXPECT_TRUE(Testing::runUntil([&] { return toggles == 1; }));
}

TEST_F(XHotKeyFixture, AServerThatWentAwayIsNoLongerWatched)
{
    XcbGlobalHotKeys keys(server->displayName());
    ASSERT_EQ(
        keys.registerHotKey({ 1, 1 }, XK_d, { .control = true }), GlobalHotKeys::Registration::registered);
    // Counts the enabled socket notifiers among the children of the hot keys object, to see from
    // outside whether it still watches its connection.
    const auto watching = [&] {
        const auto notifiers = keys.findChildren<QSocketNotifier*>();
        return std::count_if(notifiers.cbegin(), notifiers.cend(),
            [](const QSocketNotifier* notifier) { return notifier->isEnabled(); });
    };
    ASSERT_EQ(watching(), 1);

    // The test's own client goes first, while the server is still there. The pointer is cleared
    // because TearDown would otherwise disconnect it again.
    xcb_disconnect(presser);
    presser = nullptr;
    server.reset();
    // The hung-up socket stays readable: watching it would take a whole core.
    EXPECT_TRUE(Testing::runUntil([&] { return watching() == 0; }));
    // Whether it is available again is not asked: another test's server may take the display's number.
}

// The whole key table, against the kernel's key positions and the symbol the X server's own US keymap
// gives each position (an X key code is the kernel's plus 8); any other code has no symbol.
TEST_F(XHotKeyFixture, EveryStoredKeyCodeNamesTheSymbolOfItsPosition)
{
    // For example, code 2 sits at KEY_D, which is 32, so its X key code is 40.
    const std::pair<std::uint16_t, int> positions[] = {
        { 0, KEY_A },
        { 1, KEY_S },
        { 2, KEY_D },
        { 3, KEY_F },
        { 4, KEY_H },
        { 5, KEY_G },
        { 6, KEY_Z },
        { 7, KEY_X },
        { 8, KEY_C },
        { 9, KEY_V },
        { 11, KEY_B },
        { 12, KEY_Q },
        { 13, KEY_W },
        { 14, KEY_E },
        { 15, KEY_R },
        { 16, KEY_Y },
        { 17, KEY_T },
        { 18, KEY_1 },
        { 19, KEY_2 },
        { 20, KEY_3 },
        { 21, KEY_4 },
        { 22, KEY_6 },
        { 23, KEY_5 },
        { 24, KEY_EQUAL },
        { 25, KEY_9 },
        { 26, KEY_7 },
        { 27, KEY_MINUS },
        { 28, KEY_8 },
        { 29, KEY_0 },
        { 30, KEY_RIGHTBRACE },
        { 31, KEY_O },
        { 32, KEY_U },
        { 33, KEY_LEFTBRACE },
        { 34, KEY_I },
        { 35, KEY_P },
        { 36, KEY_ENTER },
        { 37, KEY_L },
        { 38, KEY_J },
        { 39, KEY_APOSTROPHE },
        { 40, KEY_K },
        { 41, KEY_SEMICOLON },
        { 42, KEY_BACKSLASH },
        { 43, KEY_COMMA },
        { 44, KEY_SLASH },
        { 45, KEY_N },
        { 46, KEY_M },
        { 47, KEY_DOT },
        { 48, KEY_TAB },
        { 49, KEY_SPACE },
        { 50, KEY_GRAVE },
        { 51, KEY_BACKSPACE },
        { 53, KEY_ESC },
        { 76, KEY_KPENTER },
        { 96, KEY_F5 },
        { 97, KEY_F6 },
        { 98, KEY_F7 },
        { 99, KEY_F3 },
        { 100, KEY_F8 },
        { 101, KEY_F9 },
        { 103, KEY_F11 },
        { 109, KEY_F10 },
        { 111, KEY_F12 },
        { 115, KEY_HOME },
        { 116, KEY_PAGEUP },
        { 117, KEY_DELETE },
        { 118, KEY_F4 },
        { 119, KEY_END },
        { 120, KEY_F2 },
        { 121, KEY_PAGEDOWN },
        { 122, KEY_F1 },
        { 123, KEY_LEFT },
        { 124, KEY_RIGHT },
        { 125, KEY_DOWN },
        { 126, KEY_UP },
    };
    // Catches a row lost or added by mistake, which the loop over the table could not notice.
    ASSERT_EQ(std::size(positions), 74u);

    const xcb_setup_t* setup = xcb_get_setup(presser);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    // The assertions below can leave the test early, so the reply is freed by its owner and not by
    // a call at the end.
    const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_keyboard_mapping_reply(
            presser, xcb_get_keyboard_mapping(presser, setup->min_keycode, std::uint8_t(count)), nullptr),
        &std::free);
    ASSERT_TRUE(mapping);
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;

    std::set<std::uint16_t> listed;
    for (const auto& [code, position] : positions) {
        listed.insert(code);
        const int keycode = position + 8;
        ASSERT_GE(keycode, setup->min_keycode);
        ASSERT_LE(keycode, setup->max_keycode);
        // The first symbol of a key is the one typed without modifiers. With a lowest code of 8,
        // key code 40 starts at entry 32 times the symbols per key.
        const xcb_keysym_t unshifted = keysyms[(keycode - setup->min_keycode) * perKey];
        ASSERT_NE(unshifted, XCB_NO_SYMBOL) << code;
        EXPECT_EQ(HotKeyMapping::keysym(code), std::optional<std::uint32_t>(unshifted)) << code;
        // And back: from the key's scan code, and from what it types.
        EXPECT_EQ(HotKeyMapping::keyCodeOfScanCode(std::uint32_t(keycode)), std::optional(code)) << code;
        // The way back works only if no two codes share a symbol. Return and the keypad's Enter
        // pass because X gives them different ones.
        EXPECT_EQ(HotKeyMapping::keyCodeOfKeysym(unshifted), std::optional(code)) << code;
    }
    // The capital letter, typed with Shift, leads to the same key as the small one. A modifier key
    // alone has no stored code, and neither has scan code 0.
    EXPECT_EQ(HotKeyMapping::keyCodeOfKeysym(XK_D), std::optional<std::uint16_t>(2));
    EXPECT_EQ(HotKeyMapping::keyCodeOfKeysym(XK_Shift_L), std::nullopt);
    EXPECT_EQ(HotKeyMapping::keyCodeOfScanCode(KEY_LEFTSHIFT + 8), std::nullopt);
    EXPECT_EQ(HotKeyMapping::keyCodeOfScanCode(0), std::nullopt);
    // The counter is an int because a 16 bit one would wrap from 0xFFFF to 0 and the loop would
    // not end. Apart from the 74 listed codes, all 65462 others must have no symbol.
    for (int code = 0; code <= 0xFFFF; ++code) {
        if (!listed.contains(std::uint16_t(code))) {
            EXPECT_EQ(HotKeyMapping::keysym(std::uint16_t(code)), std::nullopt) << code;
        }
    }
}

TEST(XHotKeyWithoutServerTest, NoDisplayIsUnavailable)
{
    XcbGlobalHotKeys keys { QByteArray() };
    EXPECT_FALSE(keys.isAvailable());
    // Registering without a connection is answered and does not crash. The answer differs from the
    // one for a combination held elsewhere, so callers can tell the two apart.
    EXPECT_EQ(
        keys.registerHotKey({ HotKey::signature, 1 }, XK_d, {}), GlobalHotKeys::Registration::unavailable);
}

} // namespace
