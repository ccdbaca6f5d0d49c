// Whole-process benchmark of the work a display refresh does: list eight simulated displays, pair them
// with their links, make their controllers, then measure and read each display in turn on the real
// clock. The time is compared with the least the DDC/CI pauses allow for that bus work. Printed, never
// asserted.

#include "DisplayEngine/AVServiceTransport.h"
#include "DisplayEngine/BuiltInDisplay.h"
#include "DisplayEngine/DisplayController.h"
#include "DisplayEngine/DisplayRegistry.h"
#include "Platform/Linux/SystemClock.h"
#include "Platform/Simulated/SimulatedAVServiceDirectory.h"
#include "Platform/Simulated/SimulatedBacklight.h"
#include "Platform/Simulated/SimulatedDisplayList.h"
#include "Platform/Simulated/SimulatedEDID.h"
#include "Platform/Simulated/SimulatedMonitor.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace {

constexpr int displayCount = 8;
// A refresh measures each display once and reads brightness, contrast and volume.
constexpr int readsPerDisplay = 4;
constexpr auto copyGap = 10ms;

// The least time a run of reads on one fresh session takes: each request waits the write delay after
// the previous one, its two copies are 10 ms apart, and its reply is read after the reply delay.
Clock::Duration readsFloor(int reads, const DDC& config)
{
    Clock::Duration elapsed {};
    std::optional<Clock::Duration> lastWrite;
    for (int i = 0; i < reads; ++i) {
        if (lastWrite)
            elapsed = std::max(elapsed, *lastWrite + Clock::Duration(config.writeDelay));
        elapsed += copyGap;
        lastWrite = elapsed;
        elapsed += config.replyDelay;
    }
    return elapsed;
}

double milliseconds(Clock::Duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

struct Refresh
{
    Clock::Duration measured {};
    int failures = 0;
};

QCoro::Task<Refresh> refresh(std::vector<std::unique_ptr<DisplayController>>& controllers, Clock& clock)
{
    Refresh result;
    const Clock::Duration start = clock.monotonic();
    for (const auto& controller : controllers) {
        const Capability capability = co_await controller->refreshCapability();
        const std::optional<double> brightness = co_await controller->brightness();
        const std::optional<double> contrast = co_await controller->contrast();
        const std::optional<double> volume = co_await controller->volume();
        if (capability.state != Capability::State::full || !brightness || !contrast || !volume)
            ++result.failures;
    }
    result.measured = clock.monotonic() - start;
    co_return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SystemClock clock;
    SimulatedDisplayList displays;
    SimulatedAVServiceDirectory links;
    SimulatedBacklight backlight;

    std::vector<std::shared_ptr<SimulatedMonitor>> monitors;
    for (int i = 0; i < displayCount; ++i) {
        const QString path = QStringLiteral("/sys/class/drm/card0-DP-%1").arg(i + 1);
        // Pairs of identical monitors, told apart by their connectors.
        const QByteArray bytes
            = SimulatedEDID::make(0x10AC, std::uint16_t(0xD000 + i / 2), 0, QStringLiteral("DELL P2419H"));
        displays.addDisplay({ std::uint32_t(100 + i), 0, false, path, bytes, std::nullopt });
        displays.setLinkEDID(path, bytes);
        auto monitor = std::make_shared<SimulatedMonitor>(clock, path);
        monitor->setMinimumReplyDelay(90ms);
        links.addService({ path, monitor, std::nullopt });
        monitors.push_back(monitor);
    }

    const Clock::Duration listStart = clock.monotonic();
    const std::vector<OnlineDisplay> online = DisplayRegistry::onlineDisplays(displays);
    const auto transports = DisplayRegistry::transports(displays, links, true);
    std::vector<std::unique_ptr<DisplayController>> controllers;
    for (const OnlineDisplay& display : online) {
        const auto link = transports.find(display.identity);
        std::shared_ptr<DisplayTransport> transport;
        if (link != transports.end())
            transport = std::make_shared<AVServiceTransport>(link->second);
        controllers.push_back(
            std::make_unique<DisplayController>(display.identity, display.displayID, std::move(transport),
                DisplayController::Facilities { clock, links, displays, BuiltInDisplay(backlight) }));
    }
    const Clock::Duration listed = clock.monotonic() - listStart;

    const Refresh result = QCoro::waitFor(refresh(controllers, clock));
    const Clock::Duration floor = readsFloor(readsPerDisplay, DDC()) * displayCount;

    std::printf("display refresh against %d simulated monitors, real clock\n", displayCount);
    std::printf("listing, pairing (%zu of %zu) and making controllers: %.3f ms\n", transports.size(),
        online.size(), milliseconds(listed));
    std::printf("measure and read: measured %.1f ms   floor %.1f ms   ratio %.4f\n",
        milliseconds(result.measured), milliseconds(floor),
        milliseconds(result.measured) / milliseconds(floor));
    std::printf("whole refresh over the floor: ratio %.4f\n",
        milliseconds(listed + result.measured) / milliseconds(floor));
    controllers.clear();
    if (result.failures != 0 || transports.size() != std::size_t(displayCount)) {
        std::printf("%d displays were not read in full; the figures above do not count\n", result.failures);
        return 1;
    }
    return 0;
}
