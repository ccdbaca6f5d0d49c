// Whole-process benchmarks of the app model on the simulated backend and the real clock:
//
// - refresh: eight monitors on eight buses, against the slowest of them measured alone;
// - key step: from the call a key press makes to the first byte of the Set VCP request at the monitor;
// - drag: a second-long slider drag of many events on one monitor, and how soon its last value is on
//   the bus.
//
// Figures are printed, never asserted.

#include "AppModel/AppModel.h"
#include "DisplayEngine/AVServiceTransport.h"
#include "DisplayEngine/BuiltInDisplay.h"
#include "DisplayEngine/DisplayController.h"
#include "DisplayEngine/GammaState.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/LogLock.h"
#include "LumivaneCore/Notifications.h"
#include "LumivaneCore/OwnerAuthenticator.h"
#include "Platform/Linux/SystemClock.h"
#include "Platform/Simulated/SimulatedEDID.h"
#include "Platform/Simulated/SimulatedMonitor.h"
#include "Platform/Simulated/SimulatedOwnerCheck.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "common/MonitorRequests.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace {

constexpr int monitorCount = 8;
constexpr auto replyDelay = 90ms;

double milliseconds(Clock::Duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The Set VCP requests a monitor saw for one code, in order: when each arrived, and its value.
using SetRequest = Testing::MonitorRequest;

std::vector<SetRequest> setRequests(const SimulatedMonitor& monitor, std::uint8_t code)
{
    std::vector<SetRequest> found;
    for (const SetRequest& request : Testing::monitorRequests(monitor.log())) {
        if (request.opcode == 0x03 && request.code == code)
            found.push_back(request);
    }
    return found;
}

// A simulated machine with monitors on their own buses, the model's files in a temporary folder, and the
// model on the real clock.
class Bench
{
public:
    explicit Bench(int monitors)
    {
        qputenv("LUMIVANE_SUPPORT_DIR", m_support.path().toUtf8());
        GammaState::bindShared(m_platform.gammaTables());
        for (int i = 0; i < monitors; ++i) {
            const std::uint32_t number = std::uint32_t(100 + i);
            const QString path = QStringLiteral("/sys/class/drm/card0-DP-%1").arg(i + 1);
            const QByteArray edid = SimulatedEDID::make(
                0x10AC, std::uint16_t(0xD000 + i), std::uint32_t(i + 1), QStringLiteral("DELL P2419H"));
            auto monitor = std::make_shared<SimulatedMonitor>(m_clock, path);
            monitor->setMinimumReplyDelay(replyDelay);
            m_platform.simulatedDisplayList().addDisplay({ number, 0, false, path, edid, std::nullopt });
            m_platform.simulatedDisplayList().setLinkEDID(path, edid);
            m_platform.simulatedAVServices().addService({ path, monitor, std::nullopt });
            m_platform.simulatedGammaTables().addDisplay(number, {});
            m_monitors.push_back(monitor);
            m_keys.push_back(
                DisplayIdentity { 0x10AC, std::uint32_t(0xD000 + i), std::uint32_t(i + 1), {}, false, 0 }
                    .key());
        }
        m_model = std::make_unique<AppModel>(m_platform, m_clock,
            AppModelServices { nullptr, &m_recorder, &m_activity, &m_lock, &m_notifications });
    }

    ~Bench()
    {
        // Writes still on their way would reach monitors that are gone.
        runUntil([&] { return m_model->drainingLevels().empty(); });
        m_recorder.flush();
    }

    AppModel& model() { return *m_model; }
    SystemClock& clock() { return m_clock; }
    SimulatedPlatform& platform() { return m_platform; }
    SimulatedMonitor& monitor(int i) { return *m_monitors[std::size_t(i)]; }
    const QString& key(int i) const { return m_keys[std::size_t(i)]; }

    // Runs the event loop until done() holds.
    template<typename Done>
    void runUntil(Done done)
    {
        while (!done())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

private:
    QTemporaryDir m_support;
    SystemClock m_clock;
    SimulatedPlatform m_platform;
    FlightRecorder m_recorder { m_clock, m_support.path() };
    ActivityLog m_activity { m_support.filePath(QStringLiteral("activity.jsonl")) };
    SimulatedOwnerCheck m_ownerCheck;
    LogLock m_lock { std::make_unique<OwnerAuthenticator>(m_ownerCheck, LogLock::ownerActions()), m_clock,
        m_recorder };
    Notifications m_notifications;
    std::vector<std::shared_ptr<SimulatedMonitor>> m_monitors;
    std::vector<QString> m_keys;
    std::unique_ptr<AppModel> m_model;
};

// What a refresh does with one display, on its own: measure it and read its three levels.
QCoro::Task<Clock::Duration> measureAlone(Bench& bench, int index)
{
    SimulatedMonitor& monitor = bench.monitor(index);
    auto link = std::make_shared<AVServiceTransport>(
        monitor.id(), DDCRoute::direct, std::shared_ptr<I2CLink>(&monitor, [](I2CLink*) {}));
    DisplayIdentity identity { 0x10AC, std::uint32_t(0xD000 + index), std::uint32_t(index + 1), {}, false,
        0 };
    DisplayController controller(identity, std::uint32_t(100 + index), link,
        { bench.clock(), bench.platform().avServices(), bench.platform().displayList(),
            BuiltInDisplay(bench.platform().backlight()) });
    const Clock::Duration start = bench.clock().monotonic();
    co_await controller.refreshCapability();
    co_await controller.brightness();
    co_await controller.volume();
    co_await controller.contrast();
    co_return bench.clock().monotonic() - start;
}

void refreshBenchmark()
{
    Bench bench(monitorCount);
    Clock::Duration slowest {};
    Clock::Duration serial {};
    for (int i = 0; i < monitorCount; ++i) {
        const Clock::Duration alone = QCoro::waitFor(measureAlone(bench, i));
        slowest = std::max(slowest, alone);
        serial += alone;
    }
    for (int i = 0; i < monitorCount; ++i)
        bench.monitor(i).clearLog();
    const Clock::Duration start = bench.clock().monotonic();
    const Clock::Duration startBoot = bench.clock().bootTime();
    QCoro::waitFor(bench.model().refresh(false, true));
    const Clock::Duration wall = bench.clock().monotonic() - start;
    // When the last monitor saw its last byte: the rest of the wall time is the model's own work.
    Clock::Duration busEnd {};
    for (int i = 0; i < monitorCount; ++i) {
        const std::vector<SimulatedMonitor::LogEntry> log = bench.monitor(i).log();
        if (!log.empty())
            busEnd = std::max(busEnd, log.back().at - startBoot);
    }
    int full = 0;
    for (const DisplayRow& row : bench.model().rows())
        full += row.capability.state == Capability::State::full && row.brightness && row.volume
            && row.contrast;

    std::printf("refresh of %d simulated monitors on %d buses, real clock\n", monitorCount, monitorCount);
    std::printf("  one display alone: slowest %.1f ms; one after another: %.1f ms\n", milliseconds(slowest),
        milliseconds(serial));
    std::printf(
        "  model refresh: %.1f ms = %.3f x the slowest display (goal <= 1.10); %d of %zu rows read in full\n",
        milliseconds(wall), milliseconds(wall) / milliseconds(slowest), full, bench.model().rows().size());
    std::printf("  of which the buses were busy until %.1f ms\n", milliseconds(busEnd));
}

void keyStepBenchmark()
{
    Bench bench(1);
    QCoro::waitFor(bench.model().refresh(false, true));
    SimulatedMonitor& monitor = bench.monitor(0);
    std::vector<double> latencies;
    constexpr int presses = 200;
    for (int i = 0; i < presses; ++i) {
        // The bus is idle: the session's pause after the last write has passed.
        bench.runUntil([&] { return bench.model().drainingLevels().empty(); });
        std::this_thread::sleep_for(70ms);
        monitor.clearLog();
        const Clock::Duration pressed = bench.clock().bootTime();
        bench.model().step(PresetLevel::brightness, i % 2 == 0 ? 0.0625 : -0.0625, bench.key(0));
        bench.runUntil([&] { return !setRequests(monitor, 0x10).empty(); });
        latencies.push_back(milliseconds(setRequests(monitor, 0x10).front().at - pressed));
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("key step to bus, %d presses on an idle bus\n", presses);
    std::printf(
        "  median %.3f ms (goal < 2 ms), worst %.3f ms\n", latencies[latencies.size() / 2], latencies.back());
}

void dragBenchmark()
{
    Bench bench(1);
    QCoro::waitFor(bench.model().refresh(false, true));
    SimulatedMonitor& monitor = bench.monitor(0);
    monitor.clearLog();
    int completed = 0;
    QObject::connect(&bench.model(), &AppModel::rowsChanged, [&] { ++completed; });

    constexpr int events = 1000;
    constexpr auto span = 8s;
    const Clock::Duration start = bench.clock().bootTime();
    int inFlightAtMost = 0;
    Clock::Duration lastEvent {};
    std::uint16_t lastValue = 0;
    for (int i = 0; i < events; ++i) {
        const Clock::Duration due = start + Clock::Duration(span) * i / events;
        while (bench.clock().bootTime() < due) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const int started = int(setRequests(monitor, 0x10).size());
            inFlightAtMost = std::max(inFlightAtMost, started - completed);
        }
        // A slider moved steadily from bottom to top, so that every write changes the row and is counted
        // as it ends.
        const double value = double(i + 1) / events;
        bench.model().drag(PresetLevel::brightness, value, bench.key(0), true, false);
        lastEvent = bench.clock().bootTime();
        lastValue = DisplayController::vcpValue(value, DisplayController::defaultMaximum);
    }
    bench.runUntil([&] {
        const int started = int(setRequests(monitor, 0x10).size());
        inFlightAtMost = std::max(inFlightAtMost, started - completed);
        return bench.model().drainingLevels().empty();
    });

    const std::vector<SetRequest> writes = setRequests(monitor, 0x10);
    std::vector<double> cycles;
    for (std::size_t i = 1; i < writes.size(); ++i)
        cycles.push_back(milliseconds(writes[i].at - writes[i - 1].at));
    std::sort(cycles.begin(), cycles.end());
    const double cycle = cycles.empty() ? 0 : cycles[cycles.size() / 2];
    const double tail = writes.empty() ? 0 : milliseconds(writes.back().at - lastEvent);
    std::printf(
        "drag: %d events over %.0f s on one monitor\n", events, std::chrono::duration<double>(span).count());
    std::printf("  writes made %zu, writes in flight at most %d (goal 1)\n", writes.size(), inFlightAtMost);
    std::printf(
        "  last event to last value on the bus %.1f ms = %.2f write cycles of %.1f ms (goal <= 2.0)%s\n",
        tail, cycle > 0 ? tail / cycle : 0.0, cycle,
        !writes.empty() && writes.back().value == lastValue ? ""
                                                            : "  (the last value was not the last written!)");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // With names given ("refresh", "key", "drag"), only those run.
    const QStringList chosen = app.arguments().mid(1);
    const auto runs
        = [&](const char* name) { return chosen.isEmpty() || chosen.contains(QLatin1String(name)); };
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (runs("refresh"))
        refreshBenchmark();
    if (runs("key"))
        keyStepBenchmark();
    if (runs("drag"))
        dragBenchmark();
    return 0;
}
