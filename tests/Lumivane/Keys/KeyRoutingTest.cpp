/*
 * Tests how media keys are routed, first as rules that turn a snapshot of displays into claims,
 * then through a KeyRouting object wired to simulated devices, helper, pointer, access and
 * session. The rule tests compare returned values row by row. The others drive the router by
 * direct calls, notifications or simulated keystrokes, and read the outcome from the fake model,
 * the devices' hold and sink counts, and the recorder's events. Much of the tap's work finishes
 * after the call that caused it, so such results are polled with runUntil before further steps
 * build on them. The last group takes the session's activity from a mocked logind on a private
 * bus.
 */
#include "Lumivane/Keys/KeyRouting.h"

#include "Lumivane/AppTestSupport.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/Notifications.h"
#include "Platform/Linux/LinuxSessionEvents.h"
#include "QuietKeyHelper.h"
#include "Simulated/SimulatedInputAccess.h"
#include "Simulated/SimulatedKeyDevices.h"
#include "Simulated/SimulatedKeyHelper.h"
#include "Simulated/SimulatedPointerPosition.h"
#include "Simulated/SimulatedSessionEvents.h"
#include "common/PrivateBus.h"
#include "common/RunUntil.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace {

// Only the key and the frame are set here; the tables rely on the remaining flags being off by
// default. Passing std::nullopt as the frame describes a display that has no screen.
KeyRoutingDisplay display(const char* key, std::optional<QRectF> frame = QRectF(0, 0, 1920, 1080))
{
    KeyRoutingDisplay row;
    row.key = QString::fromLatin1(key);
    row.frame = frame;
    return row;
}

struct ClaimsCase
{
    const char* name;
    KeyRoutingDisplay row;
    bool drivable;
};

TEST(KeyRoutingRulesTest, DrivableTable)
{
    // The rows are built by copying, so flags add up: excludedBuiltInXDR carries builtIn,
    // extraBrightnessXDR and excluded. A flag set on a source row after it has been copied would
    // not reach the copy.
    KeyRoutingDisplay builtIn = display("builtin");
    builtIn.builtIn = true;
    KeyRoutingDisplay xdr = builtIn;
    xdr.extraBrightnessXDR = true;
    KeyRoutingDisplay excluded = display("excluded");
    excluded.excluded = true;
    KeyRoutingDisplay streamed = display("streamed");
    streamed.streamed = true;
    KeyRoutingDisplay excludedBuiltInXDR = xdr;
    excludedBuiltInXDR.excluded = true;
    const ClaimsCase cases[] = {
        { "external", display("external"), true },
        { "external without a screen", display("external", std::nullopt), true },
        { "built-in", builtIn, false },
        { "XDR built-in with extra brightness", xdr, true },
        { "excluded", excluded, false },
        { "streamed", streamed, false },
        // The built-in rule decides alone, as the settings' exclusion never applies to it.
        { "excluded XDR built-in", excludedBuiltInXDR, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyRoutingRules::drivable(c.row), c.drivable) << c.name;
}

TEST(KeyRoutingRulesTest, ClaimsTable)
{
    // The frames don't overlap, apart from xdr, which shares the built-in's: ext covers x from
    // 1920 to 4480, builtin x from 0 to 1920. A frame found in the claims therefore points to one
    // row, as long as no case puts builtIn and xdr in the same snapshot.
    KeyRoutingDisplay external = display("ext", QRectF(1920, 0, 2560, 1440));
    KeyRoutingDisplay builtIn = display("builtin", QRectF(0, 0, 1920, 1080));
    builtIn.builtIn = true;
    KeyRoutingDisplay xdr = builtIn;
    xdr.key = QStringLiteral("xdr");
    xdr.extraBrightnessXDR = true;
    KeyRoutingDisplay excluded = display("excluded", QRectF(0, 1080, 1920, 1080));
    excluded.excluded = true;
    KeyRoutingDisplay streamed = display("streamed", QRectF(0, 2160, 1920, 1080));
    streamed.streamed = true;
    KeyRoutingDisplay noScreen = display("noscreen", std::nullopt);

    struct Case
    {
        const char* name;
        KeyRoutingSnapshot snapshot;
        MediaKeyTapClaims expected;
    };
    // Leaves interceptMediaKeys at its default, which has to be on because the cases built with
    // this expect enabled claims. Targets and speakers are display keys, so they must match the
    // key of a row to refer to it; "gone" deliberately matches none.
    auto snapshot = [](std::vector<KeyRoutingDisplay> rows, KeyTarget target = KeyTarget::displayUnderPointer,
                        QStringList targets = {}, std::optional<QString> speakers = std::nullopt) {
        KeyRoutingSnapshot s;
        s.rows = std::move(rows);
        s.keyTarget = target;
        s.targetRowsWithoutPointer = std::move(targets);
        s.speakerDisplay = std::move(speakers);
        return s;
    };
    // The defaults describe the commonest expectation: enabled, following the pointer, with no
    // other target and no volume claim. A case spells out just the arguments up to the last one
    // that differs.
    auto claims = [](std::vector<QRectF> frames, KeyTarget target = KeyTarget::displayUnderPointer,
                      bool other = false, bool volume = false, bool enabled = true) {
        MediaKeyTapClaims c;
        c.enabled = enabled;
        c.target = target;
        c.pointerFrames = std::move(frames);
        c.otherTarget = other;
        c.volume = volume;
        return c;
    };
    KeyRoutingSnapshot off = snapshot({ external });
    off.interceptMediaKeys = false;

    // Frames are expected for drivable rows that have a screen, in row order. otherTarget is
    // expected when the target isn't the pointer's display and at least one target row is
    // drivable: with builtIn and noScreen under allDisplays, noScreen is drivable but frameless,
    // so the frames are empty while otherTarget is true. volume needs the speakers' row to be
    // present and drivable. Switching interception off clears enabled alone; the external's frame
    // is still listed.
    const Case cases[] = {
        { "external", snapshot({ external }), claims({ *external.frame }) },
        { "built-in left to the system", snapshot({ builtIn, external }), claims({ *external.frame }) },
        { "XDR built-in with extra brightness", snapshot({ xdr, external }),
            claims({ *xdr.frame, *external.frame }) },
        { "excluded", snapshot({ excluded, external }), claims({ *external.frame }) },
        { "streamed", snapshot({ streamed }), claims({}) },
        { "no screen", snapshot({ noScreen }), claims({}) },
        { "focus on an external", snapshot({ builtIn, external }, KeyTarget::displayWithFocus, { "ext" }),
            claims({ *external.frame }, KeyTarget::displayWithFocus, true) },
        { "focus on the built-in",
            snapshot({ builtIn, external }, KeyTarget::displayWithFocus, { "builtin" }),
            claims({ *external.frame }, KeyTarget::displayWithFocus, false) },
        { "pinned unplugged", snapshot({ external }, KeyTarget::pinned, {}),
            claims({ *external.frame }, KeyTarget::pinned, false) },
        { "pinned excluded", snapshot({ excluded }, KeyTarget::pinned, { "excluded" }),
            claims({}, KeyTarget::pinned, false) },
        { "all displays with one drivable", snapshot({ builtIn, noScreen }, KeyTarget::allDisplays),
            claims({}, KeyTarget::allDisplays, true) },
        { "all displays, none drivable", snapshot({ builtIn, streamed }, KeyTarget::allDisplays),
            claims({}, KeyTarget::allDisplays, false) },
        { "speakers of an external", snapshot({ external }, KeyTarget::displayUnderPointer, {}, "ext"),
            claims({ *external.frame }, KeyTarget::displayUnderPointer, false, true) },
        { "speakers of an excluded monitor",
            snapshot({ excluded }, KeyTarget::displayUnderPointer, {}, "excluded"),
            claims({}, KeyTarget::displayUnderPointer, false, false) },
        { "speakers of a streamed display",
            snapshot({ streamed }, KeyTarget::displayUnderPointer, {}, "streamed"), claims({}) },
        { "speakers of a display gone", snapshot({ external }, KeyTarget::displayUnderPointer, {}, "gone"),
            claims({ *external.frame }) },
        { "intercept off", off,
            claims({ *external.frame }, KeyTarget::displayUnderPointer, false, false, false) },
    };
    // Fields are compared one at a time so that a failure names both the case and the field that
    // differs. EXPECT lets the remaining cases run after a mismatch.
    for (const auto& c : cases) {
        const MediaKeyTapClaims got = KeyRoutingRules::claims(c.snapshot);
        EXPECT_EQ(got.enabled, c.expected.enabled) << c.name;
        EXPECT_EQ(got.target, c.expected.target) << c.name;
        EXPECT_EQ(got.pointerFrames, c.expected.pointerFrames) << c.name;
        EXPECT_EQ(got.otherTarget, c.expected.otherTarget) << c.name;
        EXPECT_EQ(got.volume, c.expected.volume) << c.name;
    }
}

// With both modifiers the step is divided: 0.0625 / 4 = 0.015625. Either one alone leaves it
// whole, and holding control and super as well doesn't cancel the fine step.
TEST(KeyRoutingRulesTest, FineStepNeedsAltAndShift)
{
    EXPECT_DOUBLE_EQ(KeyRoutingRules::step(0.0625, 4, {}), 0.0625);
    EXPECT_DOUBLE_EQ(KeyRoutingRules::step(0.0625, 4, { .alt = true }), 0.0625);
    EXPECT_DOUBLE_EQ(KeyRoutingRules::step(0.0625, 4, { .shift = true }), 0.0625);
    EXPECT_DOUBLE_EQ(KeyRoutingRules::step(0.0625, 4, { .alt = true, .shift = true }), 0.015625);
    EXPECT_DOUBLE_EQ(
        KeyRoutingRules::step(0.0625, 4, { .alt = true, .shift = true, .control = true, .super = true }),
        0.015625);
}

// A model that answers from fields and records what it is asked to do.
class FakeModel final : public KeyRoutingModel
{
public:
    KeyRoutingSnapshot keyRoutingSnapshot() const override { return snapshot; }
    // Together with the divisor of 4 below this gives the amounts the tests expect: 0.0625 for a
    // plain press and 0.015625 for a fine one.
    double keyStep() const override { return 0.0625; }
    double fineStepDivisor() const override { return 4; }
    // Gives the same targets wherever the pointer is, so a test learns which position the router
    // used from askedPointers and not from the answer.
    QStringList targetRows(std::optional<QPointF> pointer) const override
    {
        askedPointers.push_back(pointer);
        return targets;
    }
    // The sign of `by` carries the direction: a key that lowers the level arrives as a negative
    // amount.
    void step(PresetLevel level, double by, const QString& displayKey) override
    {
        steps.push_back({ level, by, displayKey });
    }
    void toggleMute(const QString& displayKey) override { mutes << displayKey; }

    struct Step
    {
        PresetLevel level;
        double by;
        QString display;
        // Compares the doubles exactly. That works for the amounts used here because 0.0625 and
        // 0.015625 are powers of two and have no rounding error.
        friend bool operator==(const Step&, const Step&) = default;
    };

    KeyRoutingSnapshot snapshot;
    QStringList targets;
    // Mutable because targetRows is const and still has to record its argument.
    mutable std::vector<std::optional<QPointF>> askedPointers;
    std::vector<Step> steps;
    QStringList mutes;
};

class KeyRoutingFixture : public ::testing::Test
{
protected:
    // The tap holds `device` and decides its keys; a key that goes down as the grab takes hold makes it
    // let go again.
    bool holding(const SimulatedKeyboard& device)
    {
        // Tests that send keystrokes wait for this rather than for isHeld alone, so that the
        // helper also lists the device before the first key goes down.
        return device.isHeld() && routing.mediaKeys() && helper.heldDevices().contains(device.path());
    }

    KeyRoutingFixture()
    {
        // The starting state lets every key be taken: access is granted, the pointer at (2000, 10)
        // lies inside the external's frame, which starts at x = 1920, and the same display has the
        // speakers.
        access.setGranted(true);
        pointer.setLocation(QPointF(2000, 10));
        KeyRoutingDisplay external = display("ext", QRectF(1920, 0, 2560, 1440));
        model.snapshot.rows = { external };
        model.snapshot.speakerDisplay = QStringLiteral("ext");
        model.targets = { QStringLiteral("ext") };
    }

    // Waits for the tap's helper to settle its start; whether the tap then runs.
    bool settledRunning()
    {
        // The tap is null until it is first created, so that is checked before isStarting. The end
        // of the start may also be a failure, hence the separate isRunning check, which is reached
        // only if the wait succeeded.
        return Testing::runUntil([&] { return routing.mediaKeys() && !routing.mediaKeys()->isStarting(); })
            && routing.mediaKeys()->isRunning();
    }

    QStringList recorded()
    {
        QStringList events;
        // Reduces each event to its name, followed by the value of "granted" where there is one,
        // as in "media-keys-rebuilt true". The value is read as a JSON string; toString would
        // yield empty text for a JSON boolean.
        for (const QJsonObject& object : Testing::recordedEvents(recorder, folder.path())) {
            QString event = object.value(QStringLiteral("event")).toString();
            if (object.contains(QStringLiteral("granted")))
                event += QLatin1Char(' ') + object.value(QStringLiteral("granted")).toString();
            events << event;
        }
        return events;
    }

    // Order matters: members are constructed from top to bottom and destroyed in reverse. The
    // recorder needs the folder's path, the helper needs the devices, and routing comes last so
    // that it is destroyed while everything passed to it still exists.
    QTemporaryDir folder;
    FlightRecorder recorder { processClock(), folder.path() };
    SimulatedKeyDevices devices;
    SimulatedKeyHelper helper { devices };
    SimulatedPointerPosition pointer;
    SimulatedInputAccess access;
    FakeModel model;
    SimulatedSessionEvents session;
    KeyRouting routing { model, { helper, pointer, access, recorder, session } };
};

TEST_F(KeyRoutingFixture, BrightnessStepsEveryTargetRowAndVolumeTheSpeakerMonitor)
{
    // Keys are handed straight to the router, so no tap or device is involved. The targets differ
    // from the speakers' display, which shows that volume and mute go to "ext" and ignore the
    // target rows.
    model.targets = { QStringLiteral("a"), QStringLiteral("b") };
    routing.handle(MediaKey::brightnessUp, {});
    routing.handle(MediaKey::brightnessDown, { .alt = true, .shift = true });
    routing.handle(MediaKey::volumeDown, {});
    routing.handle(MediaKey::volumeUp, { .alt = true, .shift = true });
    routing.handle(MediaKey::mute, {});
    using Step = FakeModel::Step;
    const std::vector<Step> expected {
        { PresetLevel::brightness, 0.0625, "a" },
        { PresetLevel::brightness, 0.0625, "b" },
        { PresetLevel::brightness, -0.015625, "a" },
        { PresetLevel::brightness, -0.015625, "b" },
        { PresetLevel::volume, -0.0625, "ext" },
        { PresetLevel::volume, 0.015625, "ext" },
    };
    EXPECT_EQ(model.steps, expected);
    EXPECT_EQ(model.mutes, QStringList { "ext" });
    // Five keys were handled but the model was asked for target rows just twice, once for each
    // brightness key; volume and mute don't look them up.
    ASSERT_EQ(model.askedPointers.size(), 2u);
    EXPECT_EQ(model.askedPointers[0], QPointF(2000, 10));

    model.steps.clear();
    // Without a speakers' display, volume and mute do nothing. The mute list isn't cleared, so its
    // size of 1 is the entry from the first half.
    model.snapshot.speakerDisplay.reset();
    routing.handle(MediaKey::volumeUp, {});
    routing.handle(MediaKey::mute, {});
    EXPECT_TRUE(model.steps.empty());
    EXPECT_EQ(model.mutes.size(), 1);
}

TEST_F(KeyRoutingFixture, NoTapWhileTheSettingIsOff)
{
    devices.addMediaKeys();
    model.snapshot.interceptMediaKeys = false;
    routing.startMediaKeys();
    // While the setting is off the tap object isn't even created, so callers of mediaKeys must
    // expect null until a start has happened with the setting on.
    EXPECT_EQ(routing.mediaKeys(), nullptr);
    EXPECT_EQ(devices.sinksCreated(), 0);

    model.snapshot.interceptMediaKeys = true;
    routing.startMediaKeys();
    ASSERT_NE(routing.mediaKeys(), nullptr);
    EXPECT_TRUE(settledRunning());
    EXPECT_TRUE(routing.mediaKeys()->claims().enabled);
    EXPECT_EQ(recorded(), QStringList { "media-keys-started" });

    // Switched off again: the tap stays and passes every key.
    model.snapshot.interceptMediaKeys = false;
    routing.startMediaKeys();
    EXPECT_TRUE(routing.mediaKeys()->isRunning());
    EXPECT_FALSE(routing.mediaKeys()->claims().enabled);
}

TEST_F(KeyRoutingFixture, RebuildsATapThatDied)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    routing.startMediaKeys();
    ASSERT_TRUE(settledRunning());
    ASSERT_TRUE(Testing::runUntil([&] { return holding(media); }));

    // A live tap is only refreshed.
    routing.startMediaKeys();
    EXPECT_EQ(devices.sinksCreated(), 1);

    // The play/pause key is one the tap passes on through its sink, so the failing write strikes
    // there and ends the tap.
    devices.failSinkWrites(true);
    media.sendKey(KEY_PLAYPAUSE, 1);
    ASSERT_TRUE(Testing::runUntil([&] { return !routing.mediaKeys()->isRunning(); }));
    // Writes work again before the restart, so the new sink doesn't fail like the old one, and the
    // key is released so that it isn't down when the keyboard is grabbed anew.
    devices.failSinkWrites(false);
    media.sendKey(KEY_PLAYPAUSE, 0);
    routing.startMediaKeys();
    EXPECT_TRUE(settledRunning());
    EXPECT_EQ(devices.sinksCreated(), 2);
    EXPECT_TRUE(Testing::runUntil([&] { return media.isHeld(); }));

    // Access withdrawn: the tap is taken down and cannot start again.
    access.setGranted(false);
    // No notification hub is observed in this test, so the withdrawn access is noticed by this
    // call. The tap is down when the call returns, which is why the checks below don't wait.
    routing.startMediaKeys();
    EXPECT_FALSE(routing.mediaKeys()->isRunning());
    EXPECT_FALSE(media.isHeld());
    // Each rebuild records whether access was granted. The first is followed by a second start;
    // the one with "false" has none after it.
    EXPECT_EQ(recorded(),
        (QStringList { "media-keys-started", "media-keys-rebuilt true", "media-keys-started",
            "media-keys-rebuilt false" }));
}

TEST_F(KeyRoutingFixture, KeyAndAccessNotificationsStartTheTap)
{
    devices.addMediaKeys();
    Notifications hub;
    routing.observe(hub);
    hub.post(Notifications::schedulesChanged);
    hub.post(Notifications::accessibilityChanged);
    // The start runs after the posting has returned.
    EXPECT_EQ(routing.mediaKeys(), nullptr);
    ASSERT_TRUE(Testing::runUntil([&] { return routing.mediaKeys() && routing.mediaKeys()->isRunning(); }));

    // Changing the snapshot alone doesn't reach the claims; the keysChanged post makes the router
    // read it again. The tap survives the setting going off, so the lambda can use it without a
    // null check.
    model.snapshot.interceptMediaKeys = false;
    hub.post(Notifications::keysChanged);
    EXPECT_TRUE(Testing::runUntil([&] { return !routing.mediaKeys()->claims().enabled; }));
}

TEST_F(KeyRoutingFixture, ATakenKeyReachesTheModel)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    routing.startMediaKeys();
    ASSERT_TRUE(Testing::runUntil([&] { return holding(media); }));
    media.press(MediaKey::brightnessUp, DecodedKeyEvent::Phase::down);
    media.press(MediaKey::brightnessUp, DecodedKeyEvent::Phase::up);
    // Once the press is decided the pointer moves on; the key still goes where it was decided.
    media.sendKey(KEY_PLAYPAUSE, 1);
    media.sendKey(KEY_PLAYPAUSE, 0);
    // Each key transition passes three events, as the single press further down shows, so six
    // cover the play/pause press and release and leave none for the brightness key. Since they
    // were sent after it, their arrival means the brightness press has been decided and the
    // pointer may move.
    ASSERT_EQ(devices.passed(6, 2s).size(), 6u);
    pointer.setLocation(QPointF(10, 10));
    ASSERT_TRUE(Testing::runUntil([&] { return model.steps.size() == 1; }));
    EXPECT_EQ(model.steps[0], (FakeModel::Step { PresetLevel::brightness, 0.0625, "ext" }));
    ASSERT_EQ(model.askedPointers.size(), 1u);
    // The position handed to the model is the one from the moment of decision, (2000, 10),
    // although the pointer was at (10, 10) by the time the step was awaited.
    EXPECT_EQ(model.askedPointers[0], QPointF(2000, 10));

    // Left of the monitor the key passes to the desktop.
    media.press(MediaKey::brightnessUp, DecodedKeyEvent::Phase::down);
    EXPECT_EQ(devices.passed(3, 2s).size(), 3u);
    EXPECT_EQ(model.steps.size(), 1u);
}

TEST_F(KeyRoutingFixture, NoKeyboardIsHeldWhileAnotherSessionHasTheSeatOrTheGrantIsGone)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    SimulatedKeyboard& keyboard = devices.addLetterKeyboard();
    Notifications hub;
    routing.observe(hub);
    const auto switchSession = [&](bool active) { session.postSessionActive(active); };
    // A changed grant needs both steps: the simulated access doesn't tell the router by itself, so
    // the notification makes it look again.
    const auto changeGrant = [&](bool granted) {
        access.setGranted(granted);
        hub.post(Notifications::accessibilityChanged);
    };
    const struct
    {
        const char* name;
        bool interceptMediaKeys;
        std::function<void(bool)> allow;
    } cases[] = {
        { "another user switched in", true, switchSession },
        { "another user switched in, keys setting off", false, switchSession },
        { "grant taken away", true, changeGrant },
        { "grant taken away, keys setting off", false, changeGrant },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round first gets a held keyboard with the setting on, because with the setting off
        // no tap would be created in the first round. Only then is the case's own setting applied,
        // which keeps the tap alive even when it is off.
        model.snapshot.interceptMediaKeys = true;
        routing.startMediaKeys();
        ASSERT_TRUE(Testing::runUntil([&] { return media.isHeld(); }));
        model.snapshot.interceptMediaKeys = c.interceptMediaKeys;
        routing.startMediaKeys();
        // The count of created sinks keeps growing from case to case, so each round measures
        // against its own starting value.
        const int sinks = devices.sinksCreated();

        c.allow(false);
        // Every grab, every event device and the pass-through keyboard are given up.
        EXPECT_TRUE(Testing::runUntil([&] {
            return !media.isHeld() && media.openHandles() == 0 && keyboard.openHandles() == 0
                && devices.sinksAlive() == 0;
        }));
        EXPECT_FALSE(routing.mediaKeys()->isStarted());
        // Nothing else starts it meanwhile.
        model.snapshot.interceptMediaKeys = true;
        // An explicit start with the setting on must not get past the missing seat or grant: no
        // sink and no open device may result.
        routing.startMediaKeys();
        EXPECT_EQ(devices.sinksAlive(), 0);
        EXPECT_EQ(media.openHandles(), 0);

        c.allow(true);
        // Regaining the seat or the grant is enough to bring the tap back, without another
        // startMediaKeys. One sink more than before confirms that the refused start above created
        // none.
        EXPECT_TRUE(Testing::runUntil([&] { return media.isHeld(); }));
        EXPECT_EQ(devices.sinksCreated(), sinks + 1);
        EXPECT_EQ(devices.sinksAlive(), 1);
    }
}

TEST_F(KeyRoutingFixture, AHelperThatEndedAwayFromTheFrontIsStartedAgainWhenTheSessionIsBack)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    model.snapshot.interceptMediaKeys = true;
    routing.startMediaKeys();
    ASSERT_TRUE(Testing::runUntil([&] { return holding(media); }));

    // The helper hears first that another user switched in: it lets go and ends.
    helper.session().setActive(false);
    EXPECT_TRUE(Testing::runUntil(
        [&] { return !media.isHeld() && media.openHandles() == 0 && !routing.mediaKeys()->isRunning(); }));
    session.postSessionActive(false);
    // The router hears of the switch after its helper has already ended, and must not answer by
    // launching another: the count stays at 1.
    EXPECT_EQ(helper.launches(), 1);
    EXPECT_EQ(devices.sinksAlive(), 0);

    // Back in front, a new helper holds the keyboard again.
    helper.session().setActive(true);
    session.postSessionActive(true);
    EXPECT_TRUE(Testing::runUntil([&] { return holding(media); }));
    EXPECT_EQ(helper.launches(), 2);
}

TEST(KeyRoutingStartTest, TheTapStartsWithoutWaitingForTheHelperAndCountsAsStartedFromItsReport)
{
    const QTemporaryDir folder;
    FlightRecorder recorder { processClock(), folder.path() };
    // This helper reports nothing until the test calls report, which keeps the tap in its starting
    // phase for as long as the checks need. That is why the objects are built here and not taken
    // from the fixture.
    Testing::QuietKeyHelper helper;
    SimulatedPointerPosition pointer;
    SimulatedInputAccess access;
    access.setGranted(true);
    FakeModel model;
    SimulatedSessionEvents session;
    KeyRouting routing { model, { helper, pointer, access, recorder, session } };
    const auto recorded
        = [&] { return Testing::eventNames(Testing::recordedEvents(recorder, folder.path())); };

    routing.startMediaKeys();
    ASSERT_NE(routing.mediaKeys(), nullptr);
    EXPECT_TRUE(routing.mediaKeys()->isStarting());
    // Looked at again while its helper starts, the tap is left to it.
    routing.startMediaKeys();
    // Two start calls lead to one launch: a tap that is still starting is neither dead nor
    // rebuilt. Its start isn't recorded until the helper reports.
    EXPECT_EQ(helper.launches(), 1);
    EXPECT_TRUE(routing.mediaKeys()->isStarting());
    EXPECT_TRUE(recorded().isEmpty());

    helper.report(KeyHelperProtocol::State::holding);
    ASSERT_TRUE(Testing::runUntil([&] { return !routing.mediaKeys()->isStarting(); }));
    EXPECT_TRUE(routing.mediaKeys()->isRunning());
    EXPECT_EQ(recorded(), QStringList { "media-keys-started" });
}

// The session's activity as logind reports it on a private bus.
class KeyRoutingLogindTest : public KeyRoutingFixture
{
protected:
    // Ends in the session id "c1" given to AddSession and is also what GetSessionByPID answers, so
    // setActive changes the very object the watcher looks up. The three have to be changed
    // together.
    static QString sessionPath() { return QStringLiteral("/org/freedesktop/login1/session/c1"); }

    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so a machine without the bus
        // tools reports a skip and not a failure.
        if (const QString missing = Testing::PrivateBus::missingTools(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        ASSERT_TRUE(bus.startTemplate(QStringLiteral("logind"), logind)) << bus.error().toStdString();
        // The bus and the logind template must be up before a session can be added. The session
        // belongs to the user running the test and begins active, which the first test below
        // depends on.
        ASSERT_EQ(bus.mockCall(logind, logindPath, QStringLiteral("AddSession"),
                         { QStringLiteral("c1"), QStringLiteral("seat0"), static_cast<uint>(::getuid()),
                             QStringLiteral("tester"), true })
                      .type(),
            QDBusMessage::ReplyMessage);
        // Gives the mock a lookup that ignores the process id it receives and always returns the
        // one session.
        ASSERT_TRUE(bus.addMethod(logind, logindPath, QStringLiteral("org.freedesktop.login1.Manager"),
            QStringLiteral("GetSessionByPID"), QStringLiteral("u"), QStringLiteral("o"),
            QStringLiteral("ret = '%1'").arg(sessionPath())));
    }

    void setActive(bool active)
    {
        // Checking the reply type makes a refused mock call fail here, and not later as an
        // unexplained timeout while waiting for the tap.
        EXPECT_EQ(bus.mockCall(logind, sessionPath(), QStringLiteral("UpdateProperties"),
                         { QStringLiteral("org.freedesktop.login1.Session"),
                             QVariantMap { { QStringLiteral("Active"), active } } })
                      .type(),
            QDBusMessage::ReplyMessage);
    }

    std::unique_ptr<LinuxSessionEvents> watch()
    {
        // The session lookup finishes asynchronously. Waiting for it means a router built on the
        // result starts from the session's known state.
        auto events = std::make_unique<LinuxSessionEvents>(bus.connection(), bus.connection(), 2s);
        EXPECT_TRUE(Testing::runUntil([&] { return !events->lookingUp(); }));
        return events;
    }

    const QString logind = QStringLiteral("org.freedesktop.login1");
    const QString logindPath = QStringLiteral("/org/freedesktop/login1");
    Testing::PrivateBus bus;
};

TEST_F(KeyRoutingLogindTest, TheTapFollowsTheSessionsTurnsAtTheSeat)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    const std::unique_ptr<LinuxSessionEvents> events = watch();
    // Shares the fixture's devices and helper with the fixture's own router, which is never
    // started in these tests, so the sink counts belong to this one alone. It is declared after
    // events and is therefore destroyed before them.
    KeyRouting logindRouting(model, { helper, pointer, access, recorder, *events });
    logindRouting.startMediaKeys();
    ASSERT_TRUE(Testing::runUntil([&] { return media.isHeld(); }));

    setActive(false);
    EXPECT_TRUE(Testing::runUntil(
        [&] { return !media.isHeld() && media.openHandles() == 0 && devices.sinksAlive() == 0; }));
    setActive(true);
    EXPECT_TRUE(Testing::runUntil([&] { return media.isHeld() && devices.sinksAlive() == 1; }));
    // One sink for each turn in front: the first was given up when the session went inactive, and
    // the second was created on its return.
    EXPECT_EQ(devices.sinksCreated(), 2);
}

TEST_F(KeyRoutingLogindTest, StartedInASessionThatIsNotInFrontHoldsNothing)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    // Set before watch(), so the lookup itself finds the session inactive and no change signal is
    // needed to learn it.
    setActive(false);
    const std::unique_ptr<LinuxSessionEvents> events = watch();
    KeyRouting logindRouting(model, { helper, pointer, access, recorder, *events });
    logindRouting.startMediaKeys();
    EXPECT_EQ(devices.sinksCreated(), 0);
    EXPECT_EQ(media.openHandles(), 0);
    // The earlier start held nothing but isn't lost: the session coming to the front is enough to
    // have the keyboard grabbed, with no second startMediaKeys.
    setActive(true);
    EXPECT_TRUE(Testing::runUntil([&] { return media.isHeld(); }));
}

} // namespace
