// Whole-process benchmark of the work a display refresh does: list eight simulated displays, pair them
// with their links, make their controllers, then measure and read each display in turn on the real
// clock. The time is compared with the least the DDC/CI pauses allow for that bus work. Then the bus
// transactions the app model makes per refresh, per panel opening and per recheck, counted at three
// simulated monitors on virtual time. Printed, never asserted.

#include "AppModel/AppModel.h"
#include "DisplayEngine/AVServiceTransport.h"
#include "DisplayEngine/BuiltInDisplay.h"
#include "DisplayEngine/DisplayController.h"
#include "DisplayEngine/DisplayRegistry.h"
#include "DisplayEngine/GammaState.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/LogLock.h"
#include "LumivaneCore/Notifications.h"
#include "LumivaneCore/OwnerAuthenticator.h"
#include "Platform/Linux/SystemClock.h"
#include "Platform/Simulated/SimulatedAVServiceDirectory.h"
#include "Platform/Simulated/SimulatedBacklight.h"
#include "Platform/Simulated/SimulatedDisplayList.h"
#include "Platform/Simulated/SimulatedEDID.h"
#include "Platform/Simulated/SimulatedMonitor.h"
#include "Platform/Simulated/SimulatedOwnerCheck.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "common/MonitorRequests.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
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

// The Get and Set requests monitors saw since their logs were last cleared, and the reads among them of
// a level the monitor answers; clears them.
struct Transactions
{
    int reads = 0;
    int writes = 0;
    int supportedReads = 0;
};

Transactions takeTransactions(const std::vector<std::shared_ptr<SimulatedMonitor>>& monitors,
    const std::vector<std::set<std::uint8_t>>& supported)
{
    Transactions counted;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        for (const Testing::MonitorRequest& request : Testing::monitorRequests(monitors[i]->log())) {
            counted.reads += request.opcode == 0x01;
            counted.writes += request.opcode == 0x03;
            counted.supportedReads += request.opcode == 0x01 && supported[i].contains(request.code);
        }
        monitors[i]->clearLog();
    }
    return counted;
}

// What the app model asks of three monitors: one answering everything, one without speakers (it answers
// that it lacks the volume code) and one that takes writes but answers no reads.
void countModelTransactions()
{
    QTemporaryDir support;
    qputenv("LUMIVANE_SUPPORT_DIR", support.path().toUtf8());
    SimulatedPlatform platform;
    GammaState::bindShared(platform.gammaTables());
    std::vector<std::shared_ptr<SimulatedMonitor>> monitors;
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t number = std::uint32_t(200 + i);
        const QString path = QStringLiteral("/sys/class/drm/card1-DP-%1").arg(i + 1);
        const QByteArray edid = SimulatedEDID::make(
            0x10AC, std::uint16_t(0xE000 + i), std::uint32_t(i + 1), QStringLiteral("DELL U2720Q"));
        auto monitor = std::make_shared<SimulatedMonitor>(platform.virtualClock(), path);
        platform.simulatedDisplayList().addDisplay({ number, 0, false, path, edid, std::nullopt });
        platform.simulatedDisplayList().setLinkEDID(path, edid);
        platform.simulatedAVServices().addService({ path, monitor, std::nullopt });
        platform.simulatedGammaTables().addDisplay(number, {});
        monitors.push_back(monitor);
    }
    monitors[1]->removeFeature(0x62);
    monitors[2]->setFault(SimulatedMonitor::Fault::WriteOnly);
    // The levels each monitor answers: the second lacks the volume, the third answers no reads.
    const std::vector<std::set<std::uint8_t>> supported { { 0x10, 0x12, 0x62 }, { 0x10, 0x12 }, {} };
    std::size_t supportedLevels = 0;
    for (const auto& levels : supported)
        supportedLevels += levels.size();

    FlightRecorder recorder(platform.clock(), support.path());
    ActivityLog activity(support.filePath(QStringLiteral("activity.jsonl")));
    SimulatedOwnerCheck ownerCheck;
    LogLock lock(std::make_unique<OwnerAuthenticator>(ownerCheck, LogLock::ownerActions()), platform.clock(),
        recorder);
    Notifications notifications;
    {
        AppModel model(platform, platform.clock(),
            AppModelServices { nullptr, &recorder, &activity, &lock, &notifications });
        const auto print = [&](const char* what) {
            const Transactions counted = takeTransactions(monitors, supported);
            std::printf("%s: %d transactions (%d reads, %d writes) for %zu monitors; "
                        "%.2f reads per supported level (%d for %zu)\n",
                what, counted.reads + counted.writes, counted.reads, counted.writes, monitors.size(),
                double(counted.supportedReads) / double(supportedLevels), counted.supportedReads,
                supportedLevels);
        };
        // The first launch: the welcome walkthrough opens while the launch's refresh runs.
        {
            QCoro::Task<> launch = model.refresh(false, true);
            QCoro::Task<> walkthrough = model.refreshOrJoin(false, true);
            QCoro::waitFor(launch);
            QCoro::waitFor(walkthrough);
        }
        print("first launch, the walkthrough opening meanwhile");
        // Opening the panel runs a refresh that adopts the monitors' readings.
        QCoro::waitFor(model.refresh(false, true));
        print("per panel opening");
        QCoro::waitFor(model.refresh(false, true));
        print("per panel opening, again");
        QCoro::waitFor(model.recheck(true));
        print("per recheck");
        QCoro::waitFor(model.recheck(true));
        print("per recheck, again");
    }
    recorder.flush();
    qunsetenv("LUMIVANE_SUPPORT_DIR");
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
    countModelTransactions();
    if (result.failures != 0 || transports.size() != std::size_t(displayCount)) {
        std::printf("%d displays were not read in full; the figures above do not count\n", result.failures);
        return 1;
    }
    return 0;
}
