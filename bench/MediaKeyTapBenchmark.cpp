// Time from a key event sent by a keyboard to its copy on the pass-through keyboard, through the media-key
// tap's reader thread and the simulated device pair (pipes of `struct input_event` records). The main
// thread runs no event loop meanwhile, as when it is busy. Figures are printed, never asserted.

#include "Lumivane/MediaKeyTap.h"
#include "Simulated/SimulatedInputAccess.h"
#include "Simulated/SimulatedKeyDevices.h"
#include "Simulated/SimulatedPointerPosition.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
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
    MediaKeyTap tap(devices, pointer, access, [](MediaKey, KeyModifiers, std::optional<QPointF>) {});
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

    report("other key (play/pause), passed", measure(KEY_PLAYPAUSE));
    report("volume key, not claimed, passed", measure(KEY_VOLUMEUP));
    report("brightness key, pointer outside, passed", measure(KEY_BRIGHTNESSUP));
    std::printf("goal: median under 200 us from the keyboard's event to its copy\n");
    tap.stop();
    return 0;
}
