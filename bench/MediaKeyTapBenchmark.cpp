// Time from a key event read from a keyboard to its copy written to the pass-through keyboard, inside the
// key helper's reader thread, and from the keyboard sending it to its copy arriving, through the
// simulated device pair (pipes of `struct input_event` records). The helper's own code runs on a thread
// of this process and is spoken to over its socket pair; a brightness key decided by the pointer goes to
// the program and back. The main thread runs no event loop meanwhile, as when it is busy. Figures are
// printed, never asserted.

#include "Lumivane/Keys/MediaKeyTap.h"
#include "Simulated/SimulatedInputAccess.h"
#include "Simulated/SimulatedKeyDevices.h"
#include "Simulated/SimulatedKeyHelper.h"
#include "Simulated/SimulatedPointerPosition.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace {

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto index = std::min(values.size() - 1, std::size_t(fraction * double(values.size())));
    return values[index];
}

void report(const char* name, const std::vector<double>& microseconds)
{
    std::printf("%-40s n=%zu  median %.1f us  p90 %.1f us  p99 %.1f us  max %.1f us\n", name,
        microseconds.size(), percentile(microseconds, 0.5), percentile(microseconds, 0.9),
        percentile(microseconds, 0.99), *std::max_element(microseconds.begin(), microseconds.end()));
}

// Stamps the moment each batch of events is read and measures from there to the write of its copy.
class TimedDevices final : public KeyDevices
{
public:
    explicit TimedDevices(KeyDevices& inner)
        : m_inner(inner)
    { }

    std::vector<std::string> devicePaths() override { return m_inner.devicePaths(); }
    std::string seat(const std::string& path) override { return m_inner.seat(path); }
    std::unique_ptr<KeyDevice> open(const std::string& path) override
    {
        auto device = m_inner.open(path);
        return device ? std::make_unique<Device>(std::move(device), *this) : nullptr;
    }
    std::unique_ptr<KeySink> createSink(const KeyCapabilities& capabilities) override
    {
        auto sink = m_inner.createSink(capabilities);
        return sink ? std::make_unique<Sink>(std::move(sink), *this) : nullptr;
    }
    int changesFd() override { return m_inner.changesFd(); }
    void consumeChanges() override { m_inner.consumeChanges(); }

    // The measures so far, waiting a moment for the last write's to be recorded.
    std::vector<double> takeMeasures(std::size_t expected = 0)
    {
        for (int i = 0; i < 100; ++i) {
            {
                std::lock_guard lock(m_mutex);
                if (m_measures.size() >= expected)
                    return std::exchange(m_measures, {});
            }
            std::this_thread::sleep_for(1ms);
        }
        std::lock_guard lock(m_mutex);
        return std::exchange(m_measures, {});
    }

private:
    using Clock = std::chrono::steady_clock;

    class Device final : public KeyDevice
    {
    public:
        Device(std::unique_ptr<KeyDevice> inner, TimedDevices& owner)
            : m_inner(std::move(inner))
            , m_owner(owner)
        { }
        std::string path() const override { return m_inner->path(); }
        std::string name() const override { return m_inner->name(); }
        const KeyCapabilities& capabilities() const override { return m_inner->capabilities(); }
        int fd() const override { return m_inner->fd(); }
        bool grab() override { return m_inner->grab(); }
        void release() override { m_inner->release(); }
        InputEventIO::ReadStatus read(std::vector<InputEvent>& out) override
        {
            const auto status = m_inner->read(out);
            m_owner.m_lastRead = Clock::now();
            return status;
        }
        std::optional<std::bitset<KEY_CNT>> heldKeys() const override { return m_inner->heldKeys(); }

    private:
        std::unique_ptr<KeyDevice> m_inner;
        TimedDevices& m_owner;
    };

    class Sink final : public KeySink
    {
    public:
        Sink(std::unique_ptr<KeySink> inner, TimedDevices& owner)
            : m_inner(std::move(inner))
            , m_owner(owner)
        { }
        const KeyCapabilities& capabilities() const override { return m_inner->capabilities(); }
        bool write(std::span<const InputEvent> events) override
        {
            const bool written = m_inner->write(events);
            const double elapsed
                = std::chrono::duration<double, std::micro>(Clock::now() - m_owner.m_lastRead).count();
            std::lock_guard lock(m_owner.m_mutex);
            m_owner.m_measures.push_back(elapsed);
            return written;
        }

    private:
        std::unique_ptr<KeySink> m_inner;
        TimedDevices& m_owner;
    };

    KeyDevices& m_inner;
    // Written and read on the tap's reader thread only.
    Clock::time_point m_lastRead;
    std::mutex m_mutex;
    std::vector<double> m_measures;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    constexpr int rounds = 4000;

    SimulatedKeyDevices devices;
    SimulatedPointerPosition pointer;
    pointer.setLocation(QPointF(10, 10));
    SimulatedInputAccess access;
    access.setGranted(true);
    SimulatedKeyboard& media = devices.addMediaKeys();
    TimedDevices timed(devices);
    SimulatedKeyHelper helper(timed);
    MediaKeyTap tap(helper, pointer, access, [](MediaKey, KeyModifiers, std::optional<QPointF>) {});
    // Brightness keys are decided against the frames and the pointer; volume keys are never taken.
    MediaKeyTapClaims claims;
    claims.enabled = true;
    claims.pointerFrames = { QRectF(1920, 0, 2560, 1440) };
    tap.setClaims(claims);
    if (!tap.start()) {
        std::fprintf(stderr, "the tap did not start\n");
        return 1;
    }
    while (!media.isHeld())
        std::this_thread::sleep_for(1ms);

    const auto measure = [&](std::uint16_t code) {
        std::vector<double> latencies;
        latencies.reserve(rounds);
        for (int i = 0; i < rounds; ++i) {
            const auto sent = std::chrono::steady_clock::now();
            media.sendKey(code, i % 2 == 0 ? 1 : 0);
            const auto passed = devices.passed(3, 1s);
            const auto received = std::chrono::steady_clock::now();
            if (passed.size() != 3) {
                std::fprintf(stderr, "round %d: %zu events passed\n", i, passed.size());
                std::exit(1);
            }
            latencies.push_back(std::chrono::duration<double, std::micro>(received - sent).count());
        }
        return latencies;
    };

    timed.takeMeasures();
    const struct
    {
        const char* name;
        std::uint16_t code;
    } keys[] = {
        { "other key (play/pause)", KEY_PLAYPAUSE },
        { "volume key, not claimed", KEY_VOLUMEUP },
        { "brightness key, pointer outside", KEY_BRIGHTNESSUP },
    };
    for (const auto& key : keys) {
        const std::vector<double> sentToArrived = measure(key.code);
        std::printf("%s, passed on\n", key.name);
        report("  read to copy written", timed.takeMeasures(rounds));
        report("  sent to copy arrived", sentToArrived);
    }
    std::printf(
        "goal: median from an event read to its copy written within twice the 6.6-8.3 us of the tap that\n"
        "ran inside the program\n");
    tap.stop();
    return 0;
}
