#include "KeyHelper/KeyHelper.h"

#include "Simulated/SimulatedKeyDevices.h"
#include "Simulated/SimulatedSessionGate.h"
#include "UniqueFd.h"

#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>

using namespace Lumivane;
using namespace Lumivane::KeyHelperProtocol;
using namespace std::chrono_literals;
using Phase = DecodedKeyEvent::Phase;

namespace {

bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 5000)
        std::this_thread::sleep_for(1ms);
    return done();
}

// The helper's code on a thread, its caller's end of the socket pair in the test's hand.
class KeyHelperFixture : public ::testing::Test
{
protected:
    KeyHelperFixture()
    {
        std::array<int, 2> ends {};
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()), 0);
        caller = UniqueFd(ends[0]);
        helperEnd = UniqueFd(ends[1]);
    }

    ~KeyHelperFixture() override
    {
        caller.reset();
        if (thread.joinable())
            thread.join();
    }

    void start(std::chrono::milliseconds answerTime = KeyHelper::answerTime)
    {
        helper = std::make_unique<KeyHelper>(devices, session, helperEnd.get(), answerTime);
        thread = std::thread([this] { outcome = helper->run(); });
    }

    // The caller goes; the helper's run ends.
    KeyHelper::Outcome callerGoes()
    {
        caller.reset();
        thread.join();
        return outcome.value();
    }

    void request(const Request& request) { sendBytes(encode(request)); }

    void sendBytes(std::span<const std::uint8_t> bytes)
    {
        ASSERT_EQ(::send(caller.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }

    // The next report, waiting for it; none when none came or the helper ended.
    std::optional<Report> nextReport(std::chrono::milliseconds wait = 5s)
    {
        pollfd fd { caller.get(), POLLIN, 0 };
        if (::poll(&fd, 1, int(wait.count())) != 1)
            return std::nullopt;
        Record record {};
        const ssize_t got = ::recv(caller.get(), record.data(), record.size(), MSG_DONTWAIT);
        if (got <= 0)
            return std::nullopt;
        return decodeReport(std::span(record.data(), std::size_t(got)));
    }

    // Sends the first claims, starts the helper and waits until it is holding `device`.
    bool startHolding(const SimulatedKeyboard& device, Claims claims = {})
    {
        request(claims);
        start();
        const auto first = nextReport();
        return first == Report(State::holding) && waitFor([&] { return holds(device); });
    }

    bool holds(const SimulatedKeyboard& device) const
    {
        const auto held = helper->heldDevices();
        return device.isHeld()
            && std::find(held.begin(), held.end(), device.path().toStdString()) != held.end();
    }

    // Sends a key that always passes and waits for it, so that everything sent before has been decided.
    void passMarker(SimulatedKeyboard& device)
    {
        device.sendKey(KEY_PLAYPAUSE, 1);
        device.sendKey(KEY_PLAYPAUSE, 0);
        ASSERT_EQ(devices.passed(6, 5s).size(), 6u);
    }

    // Sends a key that always passes and gives what passed up to its end, so that everything sent before
    // has been decided.
    std::vector<InputEvent> passedUpToMarker(SimulatedKeyboard& device)
    {
        device.sendKey(KEY_PLAYPAUSE, 1);
        device.sendKey(KEY_PLAYPAUSE, 0);
        std::vector<InputEvent> passed;
        const InputEvent markerUp { EV_KEY, KEY_PLAYPAUSE, 0 };
        while (std::find(passed.begin(), passed.end(), markerUp) == passed.end()) {
            const std::vector<InputEvent> more = devices.passed(1, 5s);
            if (more.empty())
                break;
            passed.insert(passed.end(), more.begin(), more.end());
        }
        return passed;
    }

    // Presses `key` until the helper takes it: what it then says, once the claims sent before were read.
    // Bounded against a hang only.
    std::optional<Report> claimedPress(SimulatedKeyboard& device, MediaKey key)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            device.press(key, Phase::down);
            device.press(key, Phase::up);
            passedUpToMarker(device);
            if (auto report = nextReport(0ms))
                return report;
        }
        return std::nullopt;
    }

    SimulatedKeyDevices devices;
    SimulatedSessionGate session;
    UniqueFd caller;
    UniqueFd helperEnd;
    std::unique_ptr<KeyHelper> helper;
    std::thread thread;
    std::optional<KeyHelper::Outcome> outcome;
};

TEST_F(KeyHelperFixture, RefusesACallerWithoutASessionInFront)
{
    const std::optional<bool> sessions[] = { std::nullopt, false };
    for (const auto& active : sessions) {
        SimulatedKeyboard& media = devices.addMediaKeys();
        session.setActive(active);
        KeyHelper refusing(devices, session, helperEnd.get());
        EXPECT_EQ(refusing.run(), KeyHelper::Outcome::refused);
        EXPECT_EQ(nextReport(), Report(State::refused));
        EXPECT_FALSE(media.isHeld());
        EXPECT_EQ(media.openHandles(), 0);
        EXPECT_EQ(devices.sinksCreated(), 0);
    }
}

TEST_F(KeyHelperFixture, HoldsNothingBeforeItsCallerClaimsAndNothingWhenItGoesFirst)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    start();
    sendBytes(std::vector<std::uint8_t> { 'h', 'i' });
    request(Answer { 1, true });
    EXPECT_EQ(nextReport(100ms), std::nullopt);
    EXPECT_EQ(devices.sinksCreated(), 0);
    EXPECT_EQ(media.openHandles(), 0);
    EXPECT_EQ(callerGoes(), KeyHelper::Outcome::callerGone);
    EXPECT_EQ(devices.sinksCreated(), 0);
}

TEST_F(KeyHelperFixture, TellsTheCallerOnlyOfTheClaimedKeysOnItsList)
{
    SimulatedKeyboard& keyboard
        = devices.addKeyboard(QStringLiteral("Keyboard"), KeyCapabilities::keyboard());
    ASSERT_TRUE(keyboard.capabilities().hasKey(KEY_BRIGHTNESSUP));
    ASSERT_TRUE(
        startHolding(keyboard, Claims { keyBit(MediaKey::volumeUp) | keyBit(MediaKey::brightnessUp), 0 }));

    // Every other key of the keyboard passes on and none of them reaches the caller.
    for (std::uint16_t code = 1; code < KEY_CNT; ++code) {
        if (!keyboard.capabilities().keys.test(code) || MediaKeyDecoder::decode({ EV_KEY, code, 1 }))
            continue;
        keyboard.sendKey(code, 1);
        keyboard.sendKey(code, 0);
        ASSERT_EQ(devices.passed(6, 5s).size(), 6u) << code;
    }
    // Media keys the caller did not claim pass on too.
    keyboard.press(MediaKey::volumeDown, Phase::down);
    keyboard.press(MediaKey::volumeDown, Phase::up);
    EXPECT_EQ(devices.passed(6, 5s).size(), 6u);
    keyboard.press(MediaKey::volumeUp, Phase::down);
    keyboard.press(MediaKey::volumeUp, Phase::repeat);
    keyboard.press(MediaKey::volumeUp, Phase::up);
    keyboard.press(MediaKey::brightnessUp, Phase::down);
    keyboard.press(MediaKey::brightnessUp, Phase::up);
    passMarker(keyboard);

    EXPECT_EQ(nextReport(), Report(Press { MediaKey::volumeUp, false, {}, 0 }));
    EXPECT_EQ(nextReport(), Report(Press { MediaKey::volumeUp, true, {}, 0 }));
    EXPECT_EQ(nextReport(), Report(Press { MediaKey::brightnessUp, false, {}, 0 }));
    EXPECT_EQ(nextReport(0ms), std::nullopt);
}

TEST_F(KeyHelperFixture, IgnoresEverythingElseItsCallerSends)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    ASSERT_TRUE(startHolding(media, Claims { keyBit(MediaKey::mute), 0 }));
    const std::vector<std::vector<std::uint8_t>> junk {
        { 'e', 'c', 'h', 'o', ' ', 'h', 'i', '\n' },
        { 1, 0xFF, 0, 0, 0, 0, 0, 0 },
        { 1, 0x1F, 0, 0, 0, 0, 0, 0, 0 },
        { 1, 0x1F },
        { 2, 1, 0, 0, 1, 0, 0, 0 },
        std::vector<std::uint8_t>(4096, 'a'),
        { 4, 0, 0, 0, 0, 0, 0, 0 },
    };
    for (const auto& bytes : junk)
        sendBytes(bytes);
    // Nothing was typed, nothing more was claimed, and the helper still serves its claims.
    media.press(MediaKey::volumeUp, Phase::down);
    media.press(MediaKey::volumeUp, Phase::up);
    EXPECT_EQ(devices.passed(6, 5s).size(), 6u);
    EXPECT_EQ(nextReport(0ms), std::nullopt);
    EXPECT_TRUE(holds(media));
    media.press(MediaKey::mute, Phase::down);
    EXPECT_EQ(nextReport(), Report(Press { MediaKey::mute, false, {}, 0 }));
}

TEST_F(KeyHelperFixture, LetsGoOfEverythingWhenItsCallerGoes)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    SimulatedKeyboard& keyboard = devices.addLetterKeyboard();
    ASSERT_TRUE(startHolding(media));
    media.sendKey(KEY_PLAYPAUSE, 1);
    ASSERT_EQ(devices.passed(3, 5s).size(), 3u);
    EXPECT_EQ(callerGoes(), KeyHelper::Outcome::callerGone);
    EXPECT_FALSE(media.isHeld());
    EXPECT_EQ(media.openHandles(), 0);
    EXPECT_EQ(keyboard.openHandles(), 0);
    EXPECT_EQ(devices.sinksAlive(), 0);
    // The key passed down was let go of before the pass-through keyboard went.
    const std::vector<InputEvent> ups { { EV_KEY, KEY_PLAYPAUSE, 0 }, { EV_SYN, SYN_REPORT, 0 } };
    EXPECT_EQ(devices.passed(2, 5s), ups);
}

TEST_F(KeyHelperFixture, LetsGoAndEndsWhenTheSessionLeavesTheFront)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    SimulatedKeyboard& keyboard = devices.addLetterKeyboard();
    ASSERT_TRUE(startHolding(media, Claims { allKeys, 0 }));

    // Another user switches in: the helper lets go and ends, its caller still there.
    session.setActive(false);
    EXPECT_EQ(nextReport(), Report(State::refused));
    thread.join();
    EXPECT_EQ(outcome, KeyHelper::Outcome::refused);
    EXPECT_FALSE(media.isHeld());
    EXPECT_EQ(media.openHandles(), 0);
    EXPECT_EQ(keyboard.openHandles(), 0);
    EXPECT_EQ(devices.sinksAlive(), 0);
    // Another user's keys reach their session straight from the device, and the caller hears nothing.
    media.press(MediaKey::volumeUp, Phase::down);
    keyboard.sendKey(KEY_A, 1);
    EXPECT_EQ(media.directEvents().size(), 3u);
    EXPECT_EQ(keyboard.directEvents().size(), 3u);
    EXPECT_EQ(nextReport(0ms), std::nullopt);
}

TEST_F(KeyHelperFixture, NotYetClaimedItEndsWhenTheSessionLeavesTheFrontOrNobodyCanSay)
{
    const std::optional<bool> away[] = { false, std::nullopt };
    for (const auto& state : away) {
        session.setActive(true);
        SimulatedKeyboard& media = devices.addMediaKeys();
        std::array<int, 2> ends {};
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()), 0);
        UniqueFd callersEnd(ends[0]);
        const UniqueFd helpersEnd(ends[1]);
        KeyHelper unclaimed(devices, session, helpersEnd.get());
        std::optional<KeyHelper::Outcome> ended;
        std::thread running([&] { ended = unclaimed.run(); });
        // Once it has read a record it ignores, it has found the session in front and waits for claims.
        const std::array<std::uint8_t, 2> junk { 'h', 'i' };
        ASSERT_EQ(::send(callersEnd.get(), junk.data(), junk.size(), MSG_NOSIGNAL), ssize_t(junk.size()));
        EXPECT_TRUE(waitFor([&] {
            int unread = -1;
            return ::ioctl(callersEnd.get(), SIOCOUTQ, &unread) == 0 && unread == 0;
        }));
        session.setActive(state);
        pollfd fd { callersEnd.get(), POLLIN, 0 };
        Record record {};
        const bool reported = ::poll(&fd, 1, 5000) == 1
            && ::recv(callersEnd.get(), record.data(), record.size(), MSG_DONTWAIT) > 0;
        EXPECT_TRUE(reported && decodeReport(record) == Report(State::refused));
        // A helper that went on waiting is ended here, so that the test goes on.
        if (!reported)
            callersEnd.reset();
        running.join();
        EXPECT_EQ(ended, KeyHelper::Outcome::refused);
        EXPECT_EQ(media.openHandles(), 0);
        EXPECT_EQ(devices.sinksCreated(), 0);
    }
}

TEST_F(KeyHelperFixture, AnAskedKeyIsTakenOnlyWhenTheCallerSaysSo)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    ASSERT_TRUE(startHolding(media, Claims { 0, keyBit(MediaKey::brightnessUp) }));

    const auto askAndAnswer = [&](bool take) {
        media.press(MediaKey::brightnessUp, Phase::down);
        const auto asked = nextReport();
        ASSERT_TRUE(asked.has_value());
        const auto* press = std::get_if<Press>(&*asked);
        ASSERT_NE(press, nullptr);
        EXPECT_EQ(press->key, MediaKey::brightnessUp);
        EXPECT_NE(press->press, 0u);
        request(Answer { press->press, take });
        media.press(MediaKey::brightnessUp, Phase::up);
    };
    askAndAnswer(true);
    passMarker(media);
    askAndAnswer(false);
    EXPECT_EQ(devices.passed(6, 5s).size(), 6u);
}

TEST_F(KeyHelperFixture, AnAskedKeyPassesWhenTheCallerDoesNotAnswer)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    request(Claims { 0, keyBit(MediaKey::brightnessDown) });
    start(20ms);
    ASSERT_EQ(nextReport(), Report(State::holding));
    ASSERT_TRUE(waitFor([&] { return holds(media); }));
    media.press(MediaKey::brightnessDown, Phase::down);
    ASSERT_TRUE(nextReport().has_value());
    const std::vector<InputEvent> passed = devices.passed(3, 5s);
    ASSERT_EQ(passed.size(), 3u);
    EXPECT_EQ(passed[1], (InputEvent { EV_KEY, KEY_BRIGHTNESSDOWN, 1 }));
}

TEST_F(KeyHelperFixture, EndsWhenThePassThroughKeyboardFails)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    ASSERT_TRUE(startHolding(media));
    devices.failSinkWrites(true);
    media.sendKey(KEY_PLAYPAUSE, 1);
    EXPECT_EQ(nextReport(), Report(State::failed));
    thread.join();
    EXPECT_EQ(outcome, KeyHelper::Outcome::failed);
    EXPECT_FALSE(media.isHeld());
}

TEST_F(KeyHelperFixture, TheRepeatsOfAKeyWhoseClaimWasDroppedAreTakenButNotReported)
{
    SimulatedKeyboard& media = devices.addMediaKeys();
    ASSERT_TRUE(startHolding(media, Claims { keyBit(MediaKey::volumeUp), 0 }));
    media.press(MediaKey::volumeUp, Phase::down);
    ASSERT_EQ(nextReport(), Report(Press { MediaKey::volumeUp, false, {}, 0 }));

    // The caller gives the key up while it is held down.
    request(Claims { keyBit(MediaKey::mute), 0 });
    ASSERT_EQ(claimedPress(media, MediaKey::mute), Report(Press { MediaKey::mute, false, {}, 0 }));
    media.press(MediaKey::volumeUp, Phase::repeat);
    media.press(MediaKey::volumeUp, Phase::repeat);
    media.press(MediaKey::volumeUp, Phase::up);
    const std::vector<InputEvent> passed = passedUpToMarker(media);

    // Its press went to the caller, so the desktop sees none of it; the caller hears no more of it.
    EXPECT_EQ(std::count_if(passed.begin(), passed.end(),
                  [](const InputEvent& event) { return event.type == EV_KEY && event.code == KEY_VOLUMEUP; }),
        0);
    EXPECT_EQ(nextReport(0ms), std::nullopt);
}

TEST_F(KeyHelperFixture, SaysItHoldsOnlyWhileAKeyboardIsHeld)
{
    // Another program holds the keyboard when the helper starts.
    SimulatedKeyboard& media = devices.addMediaKeys();
    media.refuseGrab(true);
    request(Claims { allKeys, 0 });
    start();
    EXPECT_EQ(nextReport(), Report(State::waiting));
    EXPECT_FALSE(media.isHeld());

    // That program lets go without a word; the helper takes the keyboard and says so.
    media.refuseGrab(false);
    EXPECT_EQ(nextReport(), Report(State::holding));
    EXPECT_TRUE(holds(media));
    media.press(MediaKey::mute, Phase::down);
    EXPECT_EQ(nextReport(), Report(Press { MediaKey::mute, false, {}, 0 }));
    media.press(MediaKey::mute, Phase::up);

    // The keyboard goes: nothing is held any more.
    devices.unplug(media);
    EXPECT_EQ(nextReport(), Report(State::waiting));
    SimulatedKeyboard& another = devices.addMediaKeys();
    EXPECT_EQ(nextReport(), Report(State::holding));
    EXPECT_TRUE(holds(another));
}

TEST_F(KeyHelperFixture, HoldsOnlyTheKeyboardsOfTheSeatItServes)
{
    SimulatedKeyboard& elsewhere = devices.addMediaKeys();
    elsewhere.setSeat("seat1");
    SimulatedKeyboard& media = devices.addMediaKeys();
    ASSERT_TRUE(startHolding(media, Claims { allKeys, 0 }));
    EXPECT_FALSE(elsewhere.isHeld());
    EXPECT_EQ(elsewhere.openHandles(), 0);
    // Its keys reach that seat's session straight from the device.
    elsewhere.press(MediaKey::mute, Phase::down);
    EXPECT_EQ(elsewhere.directEvents().size(), 3u);
    passMarker(media);
    EXPECT_EQ(nextReport(0ms), std::nullopt);
}

} // namespace
