/*
 * Checks how brightness, volume and mute keys are decoded, claimed and taken from input devices
 * while other events are passed on. The first tests compare plain values. One test then speaks for
 * the helper by hand over a socket, and the fixture tests run the helper's code against simulated
 * devices. There a key sent to a held device either comes out of the pass-through keyboard, read
 * with `devices.passed`, or reaches `handled` once this thread's event loop turns. A key sent to a
 * device that is not held goes straight to the desktop, so tests about passing and taking wait for
 * the hold first.
 */
#include "Lumivane/Keys/MediaKeyTap.h"

#include "KeyTap/KeyDeviceChoice.h"
#include "QuietKeyHelper.h"
#include "Simulated/SimulatedInputAccess.h"
#include "Simulated/SimulatedKeyDevices.h"
#include "Simulated/SimulatedKeyHelper.h"
#include "Simulated/SimulatedPointerPosition.h"
#include "common/RunUntil.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

using namespace Lumivane;
using namespace std::chrono_literals;
using Phase = DecodedKeyEvent::Phase;

namespace {

struct DecodeCase
{
    const char* name;
    InputEvent event;
    // Empty when the decoder must refuse the event, so one comparison covers both keys and
    // refusals.
    std::optional<DecodedKeyEvent> expected;
};

TEST(MediaKeyDecoderTest, DecodesTheFiveKeysAndNothingElse)
{
    // The last number of a key event is its value: 1 for down, 2 for repeat, 0 for up. So {
    // EV_KEY, KEY_VOLUMEUP, 3 } has a wanted code but no phase, and gives nothing. Two rows carry
    // a wanted key's number in an event of another type, which fails if the decoder looks at the
    // number without checking the type.
    const DecodeCase cases[] = {
        { "brightness up down", { EV_KEY, KEY_BRIGHTNESSUP, 1 },
            DecodedKeyEvent { MediaKey::brightnessUp, Phase::down } },
        { "brightness down repeat", { EV_KEY, KEY_BRIGHTNESSDOWN, 2 },
            DecodedKeyEvent { MediaKey::brightnessDown, Phase::repeat } },
        { "volume up up", { EV_KEY, KEY_VOLUMEUP, 0 }, DecodedKeyEvent { MediaKey::volumeUp, Phase::up } },
        { "volume down", { EV_KEY, KEY_VOLUMEDOWN, 1 },
            DecodedKeyEvent { MediaKey::volumeDown, Phase::down } },
        { "mute", { EV_KEY, KEY_MUTE, 1 }, DecodedKeyEvent { MediaKey::mute, Phase::down } },
        { "play/pause", { EV_KEY, KEY_PLAYPAUSE, 1 }, std::nullopt },
        { "keyboard illumination", { EV_KEY, KEY_KBDILLUMUP, 1 }, std::nullopt },
        { "a letter", { EV_KEY, KEY_A, 1 }, std::nullopt },
        { "an odd value", { EV_KEY, KEY_VOLUMEUP, 3 }, std::nullopt },
        { "scan code of the key", { EV_MSC, MSC_SCAN, KEY_VOLUMEUP }, std::nullopt },
        { "report", { EV_SYN, SYN_REPORT, 0 }, std::nullopt },
        { "relative axis with the key's code", { EV_REL, KEY_MUTE, 1 }, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaKeyDecoder::decode(c.event), c.expected) << c.name;
}

struct TakesCase
{
    const char* name;
    MediaKeyTapClaims claims;
    MediaKey key;
    // Empty stands for a pointer whose position is not known, which is different from a pointer
    // outside the frames.
    std::optional<QPointF> pointer;
    bool taken;
};

// Leaves `target` at its default, under which brightness is decided by whether the pointer lies in
// one of `frames`.
MediaKeyTapClaims underPointer(std::vector<QRectF> frames, bool volume = false)
{
    MediaKeyTapClaims claims;
    claims.enabled = true;
    claims.pointerFrames = std::move(frames);
    claims.volume = volume;
    return claims;
}

// The frame is there on purpose: it contains the point (10, 10), so the "pinned unplugged" row can
// be refused only because `other` is false, not because the pointer missed. For these targets
// brightness follows `otherTarget` and ignores the frames.
MediaKeyTapClaims otherTarget(KeyTarget target, bool other, bool volume = false)
{
    MediaKeyTapClaims claims;
    claims.enabled = true;
    claims.target = target;
    claims.otherTarget = other;
    claims.volume = volume;
    claims.pointerFrames = { QRectF(0, 0, 100, 100) };
    return claims;
}

TEST(MediaKeyTapClaimsTest, TakesTable)
{
    // Two screens side by side with a gap of 20 between them, a third below the first.
    const std::vector<QRectF> frames { QRectF(0, 0, 1920, 1080), QRectF(1940, 0, 1280, 1024),
        QRectF(0, 1080, 1920, 1080) };
    // These claims would take both brightness at (10, 10) and volume, so in the rows that use them
    // `enabled` alone makes the refusal.
    MediaKeyTapClaims disabled = underPointer(frames, true);
    disabled.enabled = false;
    // Left and top edges belong to a frame, right and bottom edges do not. With the first frame
    // 1920 wide, x = 1919.5 is inside and x = 1920 is outside. At y = 1080 the point is outside
    // the first frame but on the top edge of the third, so stacked screens leave no line between
    // them that belongs to neither. An empty rectangle holds no point, not even its own corner.
    const TakesCase cases[] = {
        { "not enabled", disabled, MediaKey::brightnessUp, QPointF(10, 10), false },
        { "not enabled, volume", disabled, MediaKey::volumeUp, QPointF(10, 10), false },
        { "before any claims", MediaKeyTapClaims {}, MediaKey::brightnessUp, QPointF(10, 10), false },
        { "inside the first", underPointer(frames), MediaKey::brightnessUp, QPointF(10, 10), true },
        { "minimum corner", underPointer(frames), MediaKey::brightnessDown, QPointF(0, 0), true },
        { "right edge is outside", underPointer({ frames[0] }), MediaKey::brightnessUp, QPointF(1920, 10),
            false },
        { "bottom edge is outside", underPointer({ frames[0] }), MediaKey::brightnessUp, QPointF(10, 1080),
            false },
        { "bottom edge is the next one's top", underPointer(frames), MediaKey::brightnessUp,
            QPointF(10, 1080), true },
        { "just inside the right edge", underPointer(frames), MediaKey::brightnessUp, QPointF(1919.5, 10),
            true },
        { "gap between screens", underPointer(frames), MediaKey::brightnessUp, QPointF(1930, 10), false },
        { "second screen's left edge", underPointer(frames), MediaKey::brightnessUp, QPointF(1940, 10),
            true },
        { "below the second screen", underPointer(frames), MediaKey::brightnessUp, QPointF(2000, 1030),
            false },
        { "negative coordinates", underPointer({ QRectF(0, -1080, 1920, 1080) }), MediaKey::brightnessUp,
            QPointF(5, -5), true },
        { "no pointer", underPointer(frames), MediaKey::brightnessUp, std::nullopt, false },
        { "empty frames", underPointer({}), MediaKey::brightnessUp, QPointF(10, 10), false },
        { "empty rectangle", underPointer({ QRectF(0, 0, 0, 0) }), MediaKey::brightnessUp, QPointF(0, 0),
            false },
        { "volume to the speaker monitor", underPointer({}, true), MediaKey::volumeUp, std::nullopt, true },
        { "volume down anywhere", underPointer(frames, true), MediaKey::volumeDown, QPointF(1930, 10), true },
        { "mute", underPointer({}, true), MediaKey::mute, std::nullopt, true },
        { "volume not claimed", underPointer(frames, false), MediaKey::volumeUp, QPointF(10, 10), false },
        { "all displays, drivable", otherTarget(KeyTarget::allDisplays, true), MediaKey::brightnessUp,
            QPointF(5000, 5000), true },
        { "all displays without pointer", otherTarget(KeyTarget::allDisplays, true), MediaKey::brightnessDown,
            std::nullopt, true },
        { "pinned unplugged", otherTarget(KeyTarget::pinned, false), MediaKey::brightnessUp, QPointF(10, 10),
            false },
        { "focus target, volume not claimed", otherTarget(KeyTarget::displayWithFocus, true), MediaKey::mute,
            QPointF(10, 10), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.claims.takes(c.key, c.pointer), c.taken) << c.name;
}

// `needsPointer` tells whether the answer of `takes` can depend on the pointer at all, so that the
// position is not looked up for nothing.
TEST(MediaKeyTapClaimsTest, AsksForThePointerOnlyWhenItMatters)
{
    const auto claims = underPointer({ QRectF(0, 0, 10, 10) }, true);
    EXPECT_TRUE(claims.needsPointer(MediaKey::brightnessUp));
    // The claims do have a frame here, but a volume key is decided by `volume` alone.
    EXPECT_FALSE(claims.needsPointer(MediaKey::volumeUp));
    // With no frames no position could match, so the answer is no without asking.
    EXPECT_FALSE(underPointer({}).needsPointer(MediaKey::brightnessUp));
    // `otherTarget` also sets a frame, so it is the target alone that makes the pointer
    // irrelevant.
    EXPECT_FALSE(otherTarget(KeyTarget::allDisplays, true).needsPointer(MediaKey::brightnessUp));
}

// A device that carries media keys is grabbed, one with letters is grabbed only if some media key
// would otherwise be missed, one that merely has modifiers is watched, and the rest is ignored.
// The roles come back in the order of the devices given.
TEST(KeyDeviceChoiceTest, HoldsMediaDevicesAndLeavesLetterKeyboardsWherePossible)
{
    using Role = KeyDeviceChoice::Role;
    KeyCapabilities letters = KeyCapabilities::withKeys({ KEY_LEFTALT, KEY_LEFTSHIFT });
    // Key codes follow the rows of a keyboard, not the alphabet: Q to P is one unbroken run of
    // codes (16 to 25) and A to L another (30 to 38). A loop from KEY_A to KEY_Z would set other
    // keys as well and miss the top row.
    for (int key = KEY_Q; key <= KEY_P; ++key)
        letters.keys.set(std::size_t(key));
    for (int key = KEY_A; key <= KEY_L; ++key)
        letters.keys.set(std::size_t(key));
    KeyCapabilities lettersWithVolume = letters;
    lettersWithVolume.keys.set(KEY_VOLUMEUP).set(KEY_BRIGHTNESSUP);
    const auto videoBus = KeyCapabilities::withKeys({ KEY_BRIGHTNESSUP, KEY_BRIGHTNESSDOWN });
    const auto consumer = KeyCapabilities::withKeys({ KEY_VOLUMEUP, KEY_VOLUMEDOWN, KEY_MUTE });
    const auto power = KeyCapabilities::withKeys({ KEY_POWER });

    // The letter keyboard has no media key but has Alt and Shift, so it is watched. The power
    // button has neither and is ignored.
    EXPECT_EQ(KeyDeviceChoice::choose({ videoBus, consumer, letters, power }),
        (std::vector { Role::grab, Role::grab, Role::watch, Role::ignore }));
    // Volume comes only through the keyboard with letters: it is held.
    EXPECT_EQ(
        KeyDeviceChoice::choose({ videoBus, lettersWithVolume }), (std::vector { Role::grab, Role::grab }));
    // Everything it carries also comes without letters: only watched.
    EXPECT_EQ(KeyDeviceChoice::choose({ videoBus, consumer, lettersWithVolume }),
        (std::vector { Role::grab, Role::grab, Role::watch }));
    EXPECT_TRUE(KeyDeviceChoice::choose({}).empty());
}

TEST(MediaKeyTapStartTest, StartsWithoutWaitingForTheHelperAndTakesKeysFromItsFirstReport)
{
    using namespace KeyHelperProtocol;
    // The helper, pointer and access are declared before the tap and so outlive it, since locals
    // are destroyed in reverse order.
    Testing::QuietKeyHelper helper;
    SimulatedPointerPosition pointer;
    pointer.setLocation(QPointF(100, 100));
    SimulatedInputAccess access;
    access.setGranted(true);
    std::vector<MediaKey> handled;
    MediaKeyTap tap(helper, pointer, access,
        [&](MediaKey key, KeyModifiers, std::optional<QPointF>) { handled.push_back(key); });
    // Brightness under the pointer: each press is asked of the tap.
    MediaKeyTapClaims claims;
    claims.enabled = true;
    claims.pointerFrames = { QRectF(0, 0, 200, 200) };
    tap.setClaims(claims);
    // Empty until the signal comes, which keeps "not settled yet" apart from "settled without
    // holding".
    std::optional<bool> settled;
    QObject::connect(&tap, &MediaKeyTap::startSettled, [&](bool holding) { settled = holding; });

    // The helper reports only once this thread's event loop has turned.
    bool reported = false;
    // Ties the timer below to this scope. It is declared after `reported`, so if an assertion ends
    // the test early it goes first, and the timer cannot fire later and write to variables that
    // are gone.
    const QObject turn;
    QTimer::singleShot(0, &turn, [&] {
        helper.report(State::holding);
        reported = true;
    });
    // `start` must return without turning the event loop. If it waited for the helper by running
    // the loop, the timer would fire and `reported` would already be true on the next line.
    ASSERT_TRUE(tap.start());
    EXPECT_FALSE(reported);
    EXPECT_TRUE(tap.isStarted());
    // Between `start` and the first report the tap is started and starting, but not yet running.
    EXPECT_TRUE(tap.isStarting());
    EXPECT_FALSE(tap.isRunning());
    // `nextRequest` blocks without turning the event loop, so the claims set before the start must
    // reach the helper without waiting for its first report.
    const std::optional<Request> told = helper.nextRequest();
    ASSERT_TRUE(told && std::holds_alternative<Claims>(*told));
    // Both brightness keys are asked about because their answer depends on the pointer. Volume is
    // not claimed, so its keys have no bit here.
    EXPECT_EQ(
        std::get<Claims>(*told).asked, keyBit(MediaKey::brightnessUp) | keyBit(MediaKey::brightnessDown));

    ASSERT_TRUE(Testing::runUntil([&] { return settled.has_value(); }));
    EXPECT_TRUE(reported);
    EXPECT_TRUE(*settled);
    EXPECT_FALSE(tap.isStarting());
    EXPECT_TRUE(tap.isRunning());
    // The 6 comes back in the answer and ties it to this press. The answer is true because the
    // pointer at (100, 100) lies in the 200 by 200 frame. It arrives while this thread is blocked
    // in `nextRequest`, so it cannot depend on this thread's event loop, whereas `handled` below
    // does.
    helper.report(Press { MediaKey::brightnessUp, false, {}, 6 });
    EXPECT_EQ(helper.nextRequest(), Request(Answer { 6, true }));
    ASSERT_TRUE(Testing::runUntil([&] { return handled.size() == 1; }));
    EXPECT_EQ(handled, std::vector { MediaKey::brightnessUp });
}

// The tap through the key helper's own code, run on a thread against simulated devices: pipes carrying
// `struct input_event` records.
class MediaKeyTapFixture : public ::testing::Test
{
protected:
    // Gives each test a tap that is allowed to start. A test about refusal takes the access back
    // before it calls `start`.
    MediaKeyTapFixture()
    {
        access.setGranted(true);
        pointer.setLocation(QPointF(100, 100));
    }

    // The callback adds to both lists in one go, so `pointers[i]` belongs to `handled[i]`. The tap
    // belongs to the test body and is gone before the fixture's members, which its callback writes
    // to.
    std::unique_ptr<MediaKeyTap> makeTap()
    {
        return std::make_unique<MediaKeyTap>(
            helper, pointer, access, [this](MediaKey key, KeyModifiers modifiers, std::optional<QPointF> at) {
                handled.push_back({ key, modifiers });
                pointers.push_back(at);
            });
    }

    // With all displays as the target and `otherTarget` set, brightness is taken wherever the
    // pointer is, and volume is claimed too. Tests using this do not depend on the pointer's
    // position.
    static MediaKeyTapClaims takingAll()
    {
        MediaKeyTapClaims claims;
        claims.enabled = true;
        claims.target = KeyTarget::allDisplays;
        claims.otherTarget = true;
        claims.volume = true;
        return claims;
    }

    // Sleeps instead of turning the event loop, so it suits only conditions that other threads
    // bring about. Something delivered through this thread's loop, such as an entry in `handled`,
    // would never come while waiting here and needs `Testing::runUntil`.
    static bool waitFor(const std::function<bool()>& done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 5000)
            std::this_thread::sleep_for(1ms);
        // Asked once more after the time is up, so a condition that came true during the last
        // sleep still counts.
        return done();
    }

    // The tap holds `device` and decides its keys: the grab alone is not enough, since a key that goes
    // down as the grab takes hold makes the tap let go again and leave that key to the desktop.
    bool holds(const SimulatedKeyboard& device) const
    {
        return device.isHeld() && helper.heldDevices().contains(device.path());
    }

    // Starts the tap and waits until it holds `device` and has heard its helper say so.
    bool startHolding(MediaKeyTap& tap, const SimulatedKeyboard& device) const
    {
        // `isRunning` is waited for as well because the helper can hold the device a moment before
        // the tap has heard of it.
        return tap.start() && waitFor([&] { return holds(device) && tap.isRunning(); });
    }

    // Must stay above `helper`, which is built from it: members are initialised in the order they
    // are declared and destroyed in reverse.
    SimulatedKeyDevices devices;
    SimulatedKeyHelper helper { devices };
    SimulatedPointerPosition pointer;
    SimulatedInputAccess access;
    // Filled as this thread's event loop turns, so the tests read it without a lock.
    std::vector<std::pair<MediaKey, KeyModifiers>> handled;
    std::vector<std::optional<QPointF>> pointers;
};

TEST_F(MediaKeyTapFixture, PassesUntakenEventsInOrderWithTheirReports)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    auto tap = makeTap();
    MediaKeyTapClaims claims = takingAll();
    // Brightness stays claimed, so the tap is at work, but volume keys have to pass like keys it
    // does not know.
    claims.volume = false;
    tap->setClaims(claims);
    ASSERT_TRUE(startHolding(*tap, media));

    media.sendKey(KEY_PLAYPAUSE, 1);
    media.sendKey(KEY_PLAYPAUSE, 0);
    media.press(MediaKey::volumeUp, Phase::down);
    media.press(MediaKey::volumeUp, Phase::repeat);
    media.press(MediaKey::volumeUp, Phase::up);
    // A simulated key sends three events: scan code, key, report. Five of them make the fifteen
    // events below, which must come out unchanged and in order, with the scan codes and reports
    // kept next to their keys.
    const std::vector<InputEvent> expected {
        { EV_MSC, MSC_SCAN, 0xC0000 + KEY_PLAYPAUSE },
        { EV_KEY, KEY_PLAYPAUSE, 1 },
        { EV_SYN, SYN_REPORT, 0 },
        { EV_MSC, MSC_SCAN, 0xC0000 + KEY_PLAYPAUSE },
        { EV_KEY, KEY_PLAYPAUSE, 0 },
        { EV_SYN, SYN_REPORT, 0 },
        { EV_MSC, MSC_SCAN, 0xC0000 + KEY_VOLUMEUP },
        { EV_KEY, KEY_VOLUMEUP, 1 },
        { EV_SYN, SYN_REPORT, 0 },
        { EV_MSC, MSC_SCAN, 0xC0000 + KEY_VOLUMEUP },
        { EV_KEY, KEY_VOLUMEUP, 2 },
        { EV_SYN, SYN_REPORT, 0 },
        { EV_MSC, MSC_SCAN, 0xC0000 + KEY_VOLUMEUP },
        { EV_KEY, KEY_VOLUMEUP, 0 },
        { EV_SYN, SYN_REPORT, 0 },
    };
    EXPECT_EQ(devices.passed(expected.size(), 2s), expected);
    // A held device must send nothing directly, or the desktop would see the key twice.
    EXPECT_TRUE(media.directEvents().empty());
    EXPECT_TRUE(Testing::runUntil([] { return true; }));
    EXPECT_TRUE(handled.empty());
}

TEST_F(MediaKeyTapFixture, TakesKeyDownAndRepeatsAndSwallowsTheirKeyUp)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    auto tap = makeTap();
    tap->setClaims(takingAll());
    ASSERT_TRUE(startHolding(*tap, media));

    media.press(MediaKey::brightnessUp, Phase::down);
    media.press(MediaKey::brightnessUp, Phase::repeat);
    media.press(MediaKey::brightnessUp, Phase::repeat);
    media.press(MediaKey::brightnessUp, Phase::up);
    media.press(MediaKey::mute, Phase::down);
    media.press(MediaKey::mute, Phase::up);
    // A marker that passes, so that everything before it has been decided.
    media.sendKey(KEY_PLAYPAUSE, 1);
    const std::vector<InputEvent> marker { { EV_MSC, MSC_SCAN, 0xC0000 + KEY_PLAYPAUSE },
        { EV_KEY, KEY_PLAYPAUSE, 1 }, { EV_SYN, SYN_REPORT, 0 } };
    // The marker is the first thing to come out, so nothing of the earlier keys got through, not
    // even a scan code or an empty report.
    EXPECT_EQ(devices.passed(marker.size(), 2s), marker);

    // One brightness down, two repeats and one mute down make four. The two key-ups are swallowed
    // and not handed on either.
    ASSERT_TRUE(Testing::runUntil([&] { return handled.size() == 4; }));
    EXPECT_EQ(handled[0].first, MediaKey::brightnessUp);
    EXPECT_EQ(handled[2].first, MediaKey::brightnessUp);
    EXPECT_EQ(handled[3].first, MediaKey::mute);
}

// Where a key goes is settled at its key-down and kept until its key-up. If the claims could
// change that halfway, the desktop would have seen the key go down and never come up.
TEST_F(MediaKeyTapFixture, KeyDownThatPassedKeepsItsRepeatsAndKeyUpWhenTheClaimsChange)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    auto tap = makeTap();
    // No claims have been set yet, and default claims take nothing, so the key-down below passes.
    ASSERT_TRUE(startHolding(*tap, media));
    media.press(MediaKey::volumeDown, Phase::down);
    // Waiting for the key-down to come out makes sure it was decided under the old claims before
    // the new ones are set.
    ASSERT_EQ(devices.passed(3, 2s).size(), 3u);
    tap->setClaims(takingAll());
    media.press(MediaKey::volumeDown, Phase::repeat);
    media.press(MediaKey::volumeDown, Phase::up);
    const auto passed = devices.passed(6, 2s);
    ASSERT_EQ(passed.size(), 6u);
    // The six events are two groups of scan code, key and report, so the keys sit at 1 and 4, with
    // value 2 for the repeat and 0 for the key-up.
    EXPECT_EQ(passed[1], (InputEvent { EV_KEY, KEY_VOLUMEDOWN, 2 }));
    EXPECT_EQ(passed[4], (InputEvent { EV_KEY, KEY_VOLUMEDOWN, 0 }));
}

TEST_F(MediaKeyTapFixture, AStalledMainThreadDoesNotDelayPassingOn)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    auto tap = makeTap();
    tap->setClaims(takingAll());
    ASSERT_TRUE(startHolding(*tap, media));
    // This thread runs no event loop while the keys go by: the taken ones wait for it, the rest do not.
    media.press(MediaKey::brightnessDown, Phase::down);
    media.sendKey(KEY_PLAYPAUSE, 1);
    media.sendKey(KEY_PLAYPAUSE, 0);
    // `passed` waits without turning this thread's event loop, so six events here prove that
    // passing on does not need it.
    EXPECT_EQ(devices.passed(6, 2s).size(), 6u);
    EXPECT_TRUE(handled.empty());
    ASSERT_TRUE(Testing::runUntil([&] { return handled.size() == 1; }));
    EXPECT_EQ(handled[0].first, MediaKey::brightnessDown);
}

TEST_F(MediaKeyTapFixture, AltAndShiftOnAnotherKeyboardComeWithThePress)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    SimulatedKeyboard& keyboard = devices.addLetterKeyboard();
    auto tap = makeTap();
    tap->setClaims(takingAll());
    ASSERT_TRUE(startHolding(*tap, media));
    // The letter keyboard is only watched: its modifiers can be asked for without taking its keys
    // from the desktop.
    EXPECT_FALSE(keyboard.isHeld());

    keyboard.sendKey(KEY_LEFTALT, 1);
    keyboard.sendKey(KEY_RIGHTSHIFT, 1);
    media.press(MediaKey::brightnessUp, Phase::down);
    media.press(MediaKey::brightnessUp, Phase::up);
    // Modifiers are asked of the keyboards when the press is read.
    ASSERT_TRUE(Testing::runUntil([&] { return handled.size() == 1; }));
    // Shift may be let go only after the first press has been handled. Sent earlier, the release
    // could overtake the reading of the modifiers on the other thread and the first press would
    // lose its Shift.
    keyboard.sendKey(KEY_RIGHTSHIFT, 0);
    media.press(MediaKey::brightnessUp, Phase::down);
    ASSERT_TRUE(Testing::runUntil([&] { return handled.size() == 2; }));
    // Left Alt and right Shift show that either side of the keyboard counts as the same modifier.
    EXPECT_EQ(handled[0].second, (KeyModifiers { .alt = true, .shift = true }));
    EXPECT_EQ(handled[1].second, (KeyModifiers { .alt = true }));
}

TEST_F(MediaKeyTapFixture, AWriteFailureReleasesTheKeyboardAtOnce)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    auto tap = makeTap();
    ASSERT_TRUE(startHolding(*tap, media));
    // Set only once the device is held, so that the failure hits a tap at work and not its start.
    devices.failSinkWrites(true);
    media.sendKey(KEY_PLAYPAUSE, 1);
    EXPECT_TRUE(waitFor([&] { return !media.isHeld(); }));
    EXPECT_TRUE(waitFor([&] { return !tap->isRunning(); }));
    EXPECT_TRUE(helper.heldDevices().isEmpty());
    // From now on the keys reach the desktop straight from the device.
    media.sendKey(KEY_PLAYPAUSE, 0);
    // Exactly three events, the scan code, key and report of the key-up. The key-down was sent
    // while the device was held and did not reach the desktop this way.
    EXPECT_EQ(media.directEvents().size(), 3u);

    // A new start makes a new pass-through keyboard.
    devices.failSinkWrites(false);
    // The failed tap still counts as started, and a start on a started tap changes nothing, so it
    // has to be stopped first.
    tap->stop();
    ASSERT_TRUE(tap->start());
    EXPECT_TRUE(waitFor([&] { return holds(media); }));
    // One pass-through keyboard from each of the two starts that took effect.
    EXPECT_EQ(devices.sinksCreated(), 2);
}

TEST_F(MediaKeyTapFixture, ASecondStartChangesNothing)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    auto tap = makeTap();
    ASSERT_TRUE(tap->start());
    // Answers true like the first, but makes no second pass-through keyboard, as the count below
    // shows.
    ASSERT_TRUE(tap->start());
    ASSERT_TRUE(waitFor([&] { return holds(media); }));
    // The reader notes a device as held just after its grab.
    EXPECT_TRUE(waitFor([&] { return helper.heldDevices() == QStringList { media.path() }; }));
    EXPECT_EQ(devices.sinksCreated(), 1);
    tap->stop();
    tap->stop();
    // Checked without waiting: when `stop` returns, the device has already been let go. The second
    // `stop` finds nothing to do.
    EXPECT_FALSE(media.isHeld());
    EXPECT_FALSE(tap->isRunning());
}

TEST_F(MediaKeyTapFixture, DoesNotStartWithoutAccessOrPassThroughKeyboard)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    auto tap = makeTap();
    access.setGranted(false);
    // Missing access is known at once, so `start` itself says no. A refused pass-through keyboard
    // is found out later by the helper, so below `start` says yes and the failure comes through
    // `startSettled` with false.
    EXPECT_FALSE(tap->start());
    access.setGranted(true);
    devices.refuseSink(true);
    std::optional<bool> settled;
    QObject::connect(tap.get(), &MediaKeyTap::startSettled, [&](bool holding) { settled = holding; });
    // The helper starts; its report that it cannot pass keys on stops the tap again.
    EXPECT_TRUE(tap->start());
    ASSERT_TRUE(Testing::runUntil([&] { return settled.has_value(); }));
    EXPECT_FALSE(*settled);
    EXPECT_FALSE(tap->isStarted());
    EXPECT_FALSE(tap->isRunning());
    // Without a pass-through keyboard no device may be held, since its keys would have nowhere to
    // go.
    EXPECT_FALSE(media.isHeld());
    EXPECT_EQ(devices.sinksCreated(), 0);
}

TEST_F(MediaKeyTapFixture, HoldsNewKeyboardsAndLetsGoOfUnpluggedOnes)
{
    auto tap = makeTap();
    // Starting with no keyboard at all is allowed; the tap picks up the one added next.
    ASSERT_TRUE(tap->start());
    SimulatedKeyboard& media = devices.addMediaKeys();
    ASSERT_TRUE(waitFor([&] { return holds(media) && tap->isRunning(); }));
    devices.unplug(media);
    EXPECT_TRUE(waitFor([&] { return helper.heldDevices().isEmpty(); }));
    // Losing the last held device does not end the tap, which goes on waiting for new ones.
    EXPECT_TRUE(tap->isRunning());
}

TEST_F(MediaKeyTapFixture, NeverHoldsWhatItCannotPassOn)
{
    KeyCapabilities joystick = KeyCapabilities::withKeys({ KEY_VOLUMEUP });
    // The axis type makes the device one the tap cannot pass on in full. Holding it for its volume
    // key would keep its other events from the desktop.
    joystick.types.set(EV_ABS);
    SimulatedKeyboard& device = devices.addKeyboard(QStringLiteral("Pad with volume"), joystick);
    SimulatedKeyboard& media = devices.addMediaKeys();
    auto tap = makeTap();
    ASSERT_TRUE(startHolding(*tap, media));
    EXPECT_FALSE(device.isHeld());
    // Whatever a held device can send, the pass-through keyboard must be able to send too.
    EXPECT_TRUE(devices.sinkCapabilities().covers(media.capabilities()));
}

TEST_F(MediaKeyTapFixture, KeepsOpenOnlyTheDevicesItReadsOrAsks)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    SimulatedKeyboard& keyboard = devices.addLetterKeyboard();
    SimulatedKeyboard& power
        = devices.addKeyboard(QStringLiteral("Power Button"), KeyCapabilities::withKeys({ KEY_POWER }));
    auto tap = makeTap();
    ASSERT_TRUE(startHolding(*tap, media));
    // The media device is open to be read, the letter keyboard to be asked for modifiers. The
    // power button is of use for neither and must not stay open.
    EXPECT_EQ(media.openHandles(), 1);
    EXPECT_EQ(keyboard.openHandles(), 1);
    EXPECT_EQ(power.openHandles(), 0);
    // Found again on every change, and closed again.
    devices.addMediaKeys();
    // Two held devices show that the tap has gone through the devices again, so the check on the
    // power button below comes after a second search.
    ASSERT_TRUE(waitFor([&] { return helper.heldDevices().size() == 2; }));
    EXPECT_EQ(power.openHandles(), 0);
    tap->stop();
    EXPECT_EQ(media.openHandles(), 0);
    EXPECT_EQ(keyboard.openHandles(), 0);
}

TEST_F(MediaKeyTapFixture, WaitsForHeldKeysBeforeHoldingADevice)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    // The key is down before the tap exists, so the desktop has seen it. A grab now would keep the
    // key-up from the desktop and leave the key stuck there.
    media.sendKey(KEY_PLAYPAUSE, 1);
    auto tap = makeTap();
    ASSERT_TRUE(tap->start());
    // There is no event to wait for when nothing should happen, so this gives a wrong grab time to
    // show itself.
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(media.isHeld());
    media.sendKey(KEY_PLAYPAUSE, 0);
    EXPECT_TRUE(waitFor([&] { return holds(media); }));
}

TEST_F(MediaKeyTapFixture, AfterLostEventsLetsGoOfKeysNoLongerHeld)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    auto tap = makeTap();
    ASSERT_TRUE(startHolding(*tap, media));
    media.sendKey(KEY_PLAYPAUSE, 1);
    // The key-down has come out, so the pass-through keyboard now holds a key that must be let go
    // later.
    ASSERT_EQ(devices.passed(3, 2s).size(), 3u);
    // The kernel dropped events, the key-up among them: the frame up to the next report is skipped
    // and the key the device no longer holds is let go.
    const InputEvent lost[]
        = { { EV_SYN, SYN_DROPPED, 0 }, { EV_KEY, KEY_PLAYPAUSE, 0 }, { EV_SYN, SYN_REPORT, 0 } };
    media.send(lost);
    // Two events instead of three: this key-up is made by the tap for a key that is no longer
    // down, not copied from the device, so it has no scan code.
    const std::vector<InputEvent> ups { { EV_KEY, KEY_PLAYPAUSE, 0 }, { EV_SYN, SYN_REPORT, 0 } };
    EXPECT_EQ(devices.passed(2, 2s), ups);
    // Passing on works as before once the skipped frame is over.
    media.sendKey(KEY_NEXTSONG, 1);
    EXPECT_EQ(devices.passed(3, 2s).size(), 3u);
}

TEST_F(MediaKeyTapFixture, HandsOnThePointerTheKeyWasDecidedAt)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    auto tap = makeTap();
    MediaKeyTapClaims claims;
    claims.enabled = true;
    claims.volume = true;
    // Contains the fixture's pointer at (100, 100), so the brightness key is taken because of
    // where the pointer is.
    claims.pointerFrames = { QRectF(0, 0, 200, 200) };
    tap->setClaims(claims);
    ASSERT_TRUE(startHolding(*tap, media));
    media.press(MediaKey::brightnessUp, Phase::down);
    media.press(MediaKey::mute, Phase::down);
    ASSERT_TRUE(Testing::runUntil([&] { return handled.size() == 2; }));
    EXPECT_EQ(pointers[0], QPointF(100, 100));
    // A volume key is decided without the pointer.
    EXPECT_EQ(pointers[1], std::nullopt);
}

TEST_F(MediaKeyTapFixture, HoldsNothingBeforeTheDesktopReadsThePassThroughKeyboard)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    // Has to be set before the tap starts and makes its pass-through keyboard. A key passed on
    // before the desktop reads that keyboard would be lost, so grabbing has to wait for it.
    devices.setSinkSettleTime(300ms);
    auto tap = makeTap();
    QElapsedTimer started;
    started.start();
    ASSERT_TRUE(startHolding(*tap, media));
    // The clock starts before the tap does, so a hold that did not wait for the settle time would
    // show as less than 300 ms.
    EXPECT_GE(started.elapsed(), 300);
}

TEST_F(MediaKeyTapFixture, LetsGoOfPassedKeysWhenStopped)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    auto tap = makeTap();
    ASSERT_TRUE(startHolding(*tap, media));
    media.sendKey(KEY_PLAYPAUSE, 1);
    ASSERT_EQ(devices.passed(3, 2s).size(), 3u);
    // The key is still down on the device. Its real key-up will no longer go through the
    // pass-through keyboard, so stopping must let go of the key there.
    tap->stop();
    const std::vector<InputEvent> ups { { EV_KEY, KEY_PLAYPAUSE, 0 }, { EV_SYN, SYN_REPORT, 0 } };
    EXPECT_EQ(devices.passed(2, 2s), ups);
}

TEST_F(MediaKeyTapFixture, ADeviceOfNoUseBeforeIsHeldWhenItBecomesTheOneToHold)
{
    // Letters and a volume key but no modifiers: of no use while another device carries the key.
    KeyCapabilities letters = KeyCapabilities::withKeys({ KEY_VOLUMEUP });
    for (int key = KEY_Q; key <= KEY_P; ++key)
        letters.keys.set(std::size_t(key));
    for (int key = KEY_A; key <= KEY_L; ++key)
        letters.keys.set(std::size_t(key));
    SimulatedKeyboard& keyboard = devices.addKeyboard(QStringLiteral("Keyboard with volume"), letters);
    SimulatedKeyboard& media = devices.addMediaKeys();
    auto tap = makeTap();
    ASSERT_TRUE(startHolding(*tap, media));
    // Not open at all: its volume key comes from the other device and it has no modifiers to ask
    // for.
    EXPECT_EQ(keyboard.openHandles(), 0);

    // Now the letter keyboard is the only source of volume up. The roles must be chosen afresh for
    // the devices that remain, including one that was closed before.
    devices.unplug(media);
    EXPECT_TRUE(waitFor([&] { return holds(keyboard); }));
    EXPECT_TRUE(tap->isRunning());
}

TEST_F(MediaKeyTapFixture, AKeyPressedAsTheGrabTakesHoldIsLeftToTheDesktop)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    media.pressAtNextGrab(KEY_PLAYPAUSE);
    auto tap = makeTap();
    ASSERT_TRUE(tap->start());
    // The desktop saw the key go down, so it must see it come up: the device is let go at once.
    const auto pressSeen = [&] { return !media.directEvents().empty(); };
    // Both parts are needed: the device is also not held before the grab, when no press has been
    // seen yet.
    ASSERT_TRUE(waitFor([&] { return pressSeen() && !media.isHeld(); }));
    // Sent only after the device was let go, so it takes the same direct way to the desktop as the
    // key-down. With no key down any more, the device can be held again.
    media.sendKey(KEY_PLAYPAUSE, 0);
    ASSERT_TRUE(waitFor([&] { return holds(media); }));
    const std::vector<InputEvent> direct = media.directEvents();
    EXPECT_NE(std::find(direct.begin(), direct.end(), InputEvent { EV_KEY, KEY_PLAYPAUSE, 0 }), direct.end());
    // Neither half of the press may come out of the pass-through keyboard, or the desktop would
    // see one key from two devices.
    EXPECT_TRUE(devices.passed().empty());
}

TEST_F(MediaKeyTapFixture, HeldKeyboardsShowTheDesktopsLockLights)
{
    // This is the only source of brightness up, so it is held in spite of its letters.
    KeyCapabilities keyboardWithLights = KeyCapabilities::withKeys({ KEY_BRIGHTNESSUP, KEY_LEFTSHIFT });
    keyboardWithLights.types.set(EV_LED);
    for (int key = KEY_Q; key <= KEY_P; ++key)
        keyboardWithLights.keys.set(std::size_t(key));
    for (int key = KEY_A; key <= KEY_L; ++key)
        keyboardWithLights.keys.set(std::size_t(key));
    SimulatedKeyboard& keyboard = devices.addKeyboard(QStringLiteral("Keyboard"), keyboardWithLights);
    auto tap = makeTap();
    ASSERT_TRUE(startHolding(*tap, keyboard));
    // The desktop can set lights only on a keyboard that has them, so the pass-through keyboard
    // must offer lights when a held one does.
    EXPECT_TRUE(devices.sinkCapabilities().types.test(EV_LED));

    // Builds the whole set of lights, so that a comparison also fails on a light that should have
    // gone out: after the change below, Caps Lock still lit beside Num Lock does not equal `lit({
    // LED_NUML })`.
    const auto lit = [](std::initializer_list<int> lights) {
        std::bitset<LED_CNT> bits;
        for (const int light : lights)
            bits.set(std::size_t(light));
        return bits;
    };
    devices.setDesktopLight(LED_CAPSL, true);
    EXPECT_TRUE(waitFor([&] { return keyboard.lights() == lit({ LED_CAPSL }); }));
    devices.setDesktopLight(LED_CAPSL, false);
    devices.setDesktopLight(LED_NUML, true);
    EXPECT_TRUE(waitFor([&] { return keyboard.lights() == lit({ LED_NUML }); }));

    // A keyboard held later starts with the lights as they are.
    SimulatedKeyboard& second = devices.addKeyboard(QStringLiteral("Second keyboard"), keyboardWithLights);
    // No light changes after this keyboard is added, so it must be given the present state when it
    // is taken.
    ASSERT_TRUE(waitFor([&] { return holds(second); }));
    EXPECT_TRUE(waitFor([&] { return second.lights() == lit({ LED_NUML }); }));
}

TEST_F(MediaKeyTapFixture, AFailedWriteLeavesNoKeyDownOnThePassThroughKeyboard)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    auto tap = makeTap();
    ASSERT_TRUE(startHolding(*tap, media));
    media.sendKey(KEY_PLAYPAUSE, 1);
    ASSERT_EQ(devices.passed(3, 2s).size(), 3u);
    devices.failSinkWrites(true);
    media.sendKey(KEY_NEXTSONG, 1);
    // The pass-through keyboard goes, and with it the key it held down.
    const std::vector<InputEvent> ups { { EV_KEY, KEY_PLAYPAUSE, 0 }, { EV_SYN, SYN_REPORT, 0 } };
    // Writes fail by now, so this key-up cannot have been written by the tap. It comes from the
    // removal of the keyboard itself.
    EXPECT_EQ(devices.passed(2, 2s), ups);
    EXPECT_TRUE(waitFor([&] { return devices.sinksAlive() == 0; }));
    // A failure ends the holding but not the started state, so the owner has to call `stop` before
    // a new `start`.
    EXPECT_TRUE(tap->isStarted());
}

TEST_F(MediaKeyTapFixture, AStopFromTheTerminalLetsGoOfTheKeyboardsFirst)
{
    // Ctrl and Z are the keys that ask a terminal to stop a program, and brightness up is what
    // gets the keyboard held.
    KeyCapabilities keyboardWithBrightness
        = KeyCapabilities::withKeys({ KEY_BRIGHTNESSUP, KEY_LEFTCTRL, KEY_Z });
    SimulatedKeyboard& keyboard = devices.addKeyboard(QStringLiteral("Keyboard"), keyboardWithBrightness);
    auto tap = makeTap();
    ASSERT_TRUE(startHolding(*tap, keyboard));
    keyboard.sendKey(KEY_LEFTCTRL, 1);
    keyboard.sendKey(KEY_Z, 1);
    // Two keys of three events each. Both are now down on the pass-through keyboard when the stop
    // is asked for.
    ASSERT_EQ(devices.passed(6, 2s).size(), 6u);

    devices.requestSuspend();
    const bool suspended = waitFor([&] { return devices.isSuspended(); });
    EXPECT_TRUE(suspended);
    // Stopped, the process holds no keyboard and the desktop holds none of the keys it passed on.
    EXPECT_FALSE(keyboard.isHeld());
    // Both keys are let go in one frame, closed by a single report.
    const std::vector<InputEvent> ups { { EV_KEY, KEY_LEFTCTRL, 0 }, { EV_KEY, KEY_Z, 0 },
        { EV_SYN, SYN_REPORT, 0 } };
    EXPECT_EQ(devices.passed(3, 2s), ups);
    // The keys come up while the process is stopped, so all six events go directly to the desktop.
    // They must be up before `resume`, since a device with a key down is not grabbed.
    keyboard.sendKey(KEY_Z, 0);
    keyboard.sendKey(KEY_LEFTCTRL, 0);
    EXPECT_EQ(keyboard.directEvents().size(), 6u);

    devices.resume();
    EXPECT_TRUE(waitFor([&] { return holds(keyboard); }));
    EXPECT_TRUE(tap->isRunning());
}

} // namespace
