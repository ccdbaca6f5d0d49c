// From a brightness key pressed on a keyboard to the first byte of its Set VCP request at the monitor,
// the whole way: the simulated key device pair, the media-key tap's reader thread, the key routing, the
// app model and the bus session, on the real clock with one simulated monitor under the pointer. The bus
// is idle before each press. Figures are printed, never asserted.

#include "AppModel/AppModel.h"
#include "DisplayEngine/GammaState.h"
#include "Lumivane/Keys/AppModelKeyRouting.h"
#include "Lumivane/Keys/KeyRouting.h"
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

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace {

constexpr std::uint8_t brightnessCode = 0x10;

double milliseconds(Clock::Duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// When the first Set VCP request for a code reached the monitor, if one did.
std::optional<Clock::Duration> firstSet(const SimulatedMonitor& monitor, std::uint8_t code)
{
    for (const SimulatedMonitor::LogEntry& entry : monitor.log()) {
        if (entry.kind == SimulatedMonitor::LogEntry::Kind::Write && entry.bytes.size() >= 5
            && std::uint8_t(entry.bytes[1]) == 0x03 && std::uint8_t(entry.bytes[2]) == code)
            return entry.at;
    }
    return std::nullopt;
}

// The main thread sleeps in its event loop between events, as the application's does: a thread that
// spins takes its whole share of the processor and leaves the others' wake-ups waiting behind other
// programs. A fine timer wakes it to look at the monitor; when a request arrived is stamped by the
// monitor itself.
template<typename Done>
bool runUntil(Done done, std::chrono::milliseconds limit = 5s)
{
    QTimer look;
    look.setTimerType(Qt::PreciseTimer);
    look.start(1ms);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    constexpr int presses = 200;

    QTemporaryDir support;
    qputenv("LUMIVANE_SUPPORT_DIR", support.path().toUtf8());
    SystemClock clock;
    SimulatedPlatform platform(SimulatedPlatform::Time::systemTime);
    GammaState::bindShared(platform.gammaTables());
    FlightRecorder recorder(clock, support.path());
    ActivityLog activity(support.filePath(QStringLiteral("activity.jsonl")));
    SimulatedOwnerCheck ownerCheck;
    LogLock lock(std::make_unique<OwnerAuthenticator>(ownerCheck, LogLock::ownerActions()), clock, recorder);
    Notifications notifications;

    // One external monitor on its own bus, with a screen right of the origin and the pointer on it.
    constexpr std::uint32_t number = 100;
    const QString path = QStringLiteral("/sys/class/drm/card0-DP-1");
    const QByteArray edid = SimulatedEDID::make(0x10AC, 0xD000, 1, QStringLiteral("DELL P2419H"));
    auto monitor = std::make_shared<SimulatedMonitor>(clock, path);
    monitor->setMinimumReplyDelay(40ms);
    platform.simulatedDisplayList().addDisplay({ number, 0, false, path, edid, std::nullopt });
    platform.simulatedDisplayList().setLinkEDID(path, edid);
    platform.simulatedAVServices().addService({ path, monitor, std::nullopt });
    platform.simulatedGammaTables().addDisplay(number, {});
    platform.simulatedScreens().setScreen(
        { number, QStringLiteral("DELL P2419H"), QRect(1920, 0, 2560, 1440), false });
    platform.simulatedPointer().setLocation(QPointF(2000, 10));
    platform.simulatedInputAccess().setGranted(true);
    SimulatedKeyboard& keyboard = platform.simulatedKeyDevices().addMediaKeys();

    AppModel model(
        platform, clock, AppModelServices { nullptr, &recorder, &activity, &lock, &notifications });
    QCoro::waitFor(model.refresh(false, true));
    AppModelKeyRouting keyModel(model, platform.screens());
    KeyRouting routing(keyModel,
        { platform.keyHelper(), platform.pointerPosition(), platform.inputAccess(), recorder,
            platform.sessionEvents() });
    routing.startMediaKeys();
    if (!routing.mediaKeys() || !routing.mediaKeys()->isRunning()
        || !runUntil([&] { return keyboard.isHeld(); })) {
        std::fprintf(stderr, "the media-key tap did not start\n");
        return 1;
    }

    std::vector<double> latencies;
    latencies.reserve(presses);
    for (int i = 0; i < presses; ++i) {
        // The bus is idle: every write has ended and the session's pause after it has passed.
        runUntil([&] { return model.drainingLevels().empty(); });
        std::this_thread::sleep_for(70ms);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        monitor->clearLog();
        // Up and down in turn, so that the level never sticks at an end and every press writes.
        const MediaKey key = i % 2 == 0 ? MediaKey::brightnessUp : MediaKey::brightnessDown;
        const Clock::Duration pressed = clock.bootTime();
        keyboard.press(key, DecodedKeyEvent::Phase::down);
        std::optional<Clock::Duration> arrived;
        if (!runUntil([&] { return (arrived = firstSet(*monitor, brightnessCode)).has_value(); })) {
            std::fprintf(stderr, "press %d never reached the bus\n", i);
            return 1;
        }
        keyboard.press(key, DecodedKeyEvent::Phase::up);
        latencies.push_back(milliseconds(*arrived - pressed));
    }
    runUntil([&] { return model.drainingLevels().empty(); });
    routing.mediaKeys()->stop();

    std::sort(latencies.begin(), latencies.end());
    std::printf("brightness key on the keyboard to the first byte of Set VCP at the monitor, %d presses "
                "(up and down in turn) on an idle bus, real clock\n",
        presses);
    std::printf("  median %.3f ms, p90 %.3f ms, p99 %.3f ms (goal < 2 ms), worst %.3f ms\n",
        latencies[latencies.size() / 2], latencies[latencies.size() * 9 / 10],
        latencies[latencies.size() * 99 / 100], latencies.back());
    recorder.flush();
    return 0;
}
