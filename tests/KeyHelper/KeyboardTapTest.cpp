/*
 * Checks how KeyboardTap spaces its attempts when a keyboard cannot be grabbed. A fake set of
 * devices offers one keyboard on the tap's seat, refuses its grab and notes the time of each
 * attempt. Those times sit behind a mutex, because the tap asks from its reader thread while the
 * test reads the list. The test starts the tap, waits in real time for five attempts, stops the
 * tap and compares the gaps between them.
 */
#include "KeyTap/KeyboardTap.h"

#include "KeyHelper/DroppedKeySink.h"
#include "KeyTap/UniqueFd.h"

#include <QElapsedTimer>
#include <array>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// One media-key device that another program holds for good: every grab is refused, and its times noted.
class HeldElsewhere final : public KeyDevices
{
public:
    std::vector<std::string> devicePaths() override { return { "/dev/input/event0" }; }
    std::string seat(const std::string&) override { return std::string(keyboardSeat); }
    std::unique_ptr<KeyDevice> open(const std::string& path) override
    {
        return std::make_unique<Device>(*this, path);
    }
    std::unique_ptr<KeySink> createSink(const KeyCapabilities& capabilities) override
    {
        return std::make_unique<Testing::DroppedKeySink>(capabilities);
    }
    int changesFd() override { return -1; }
    void consumeChanges() override { }

    // Hands out a copy made under the lock, so that the caller can walk through it while the
    // reader goes on adding times.
    std::vector<Clock::time_point> grabs() const
    {
        std::lock_guard lock(m_mutex);
        return m_grabs;
    }

private:
    class Device final : public KeyDevice
    {
    public:
        Device(HeldElsewhere& owner, std::string path)
            : m_owner(owner)
            , m_path(std::move(path))
            , m_capabilities(KeyCapabilities::withKeys({ KEY_BRIGHTNESSUP, KEY_VOLUMEUP, KEY_MUTE }))
        {
            std::array<int, 2> ends {};
            // The descriptor given to the reader is the reading end of a pipe that nothing is
            // written to. The writing end has to stay open as well: once closed, poll would report
            // a hang-up on the reading end and wake the reader with no key pressed.
            if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) == 0) {
                m_quiet = UniqueFd(ends[0]);
                m_quietWrite = UniqueFd(ends[1]);
            }
        }
        std::string path() const override { return m_path; }
        std::string name() const override { return "held elsewhere"; }
        const KeyCapabilities& capabilities() const override { return m_capabilities; }
        int fd() const override { return m_quiet.get(); }
        bool grab() override
        {
            std::lock_guard lock(m_owner.m_mutex);
            m_owner.m_grabs.push_back(Clock::now());
            return false;
        }
        void release() override { }
        InputEventIO::ReadStatus read(std::vector<InputEvent>&) override
        {
            return InputEventIO::ReadStatus::empty;
        }
        std::optional<std::bitset<KEY_CNT>> heldKeys() const override { return std::bitset<KEY_CNT> {}; }

    private:
        HeldElsewhere& m_owner;
        std::string m_path;
        KeyCapabilities m_capabilities;
        UniqueFd m_quiet;
        UniqueFd m_quietWrite;
    };

    mutable std::mutex m_mutex;
    std::vector<Clock::time_point> m_grabs;
};

TEST(KeyboardTapTest, AKeyboardHeldElsewhereIsAskedAgainAfterLongerAndLongerWaits)
{
    HeldElsewhere devices;
    struct : KeyboardTap::Filter
    {
        bool take(const MediaKeyPress&) override { return false; }
    } filter;
    KeyboardTap tap(devices);
    ASSERT_TRUE(tap.start(filter));
    // Bounded against a hang only.
    constexpr std::size_t tries = 5;
    QElapsedTimer waited;
    waited.start();
    while (devices.grabs().size() < tries && waited.elapsed() < 30000)
        std::this_thread::sleep_for(1ms);
    tap.stop();
    const auto grabs = devices.grabs();
    ASSERT_GE(grabs.size(), tries);
    // Each wait is at least twice the one before, from a tenth of a second: a reader that asked at a fixed
    // pace would wake all the while the other program holds the keyboard.
    auto least = 100ms;
    // Five attempts leave four gaps, held to at least 100, 200, 400 and 800 ms, so the test runs
    // for a second and a half or more. Upper bounds are left out because a loaded machine can
    // stretch a wait.
    for (std::size_t i = 1; i < tries; ++i) {
        EXPECT_GE(grabs[i] - grabs[i - 1], least) << "wait " << i;
        least *= 2;
    }
    EXPECT_TRUE(tap.heldDevices().empty());
}

} // namespace
