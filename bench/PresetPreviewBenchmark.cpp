// Whole-process benchmark of the preset editor's live preview on the simulated backend and the real
// clock: a slider dragged in the editor, 1000 moves over 8 s on one monitor, through the editor's level
// path into the model's level queue. Prints the writes made, the most writes in flight at once, and how
// soon after the last move its value is on the bus, in write cycles. Figures are printed, never asserted.

#include "AppModel/AppModel.h"
#include "Deck/SavedToast.h"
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
#include "Presets/PresetEditor.h"
#include "common/MonitorRequests.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace {

// As the model benchmark's monitors answer.
constexpr auto replyDelay = 90ms;

double milliseconds(Clock::Duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Picks the brightness writes out of the monitor's log: opcode 0x03 sets a VCP feature and code
// 0x10 is luminance. The whole log is gone through again on each call, so the result covers
// everything since it was last cleared.
std::vector<Testing::MonitorRequest> brightnessWrites(const SimulatedMonitor& monitor)
{
    std::vector<Testing::MonitorRequest> found;
    for (const Testing::MonitorRequest& request : Testing::monitorRequests(monitor.log())) {
        if (request.opcode == 0x03 && request.code == 0x10)
            found.push_back(request);
    }
    return found;
}

// Polls without sleeping, because processEvents returns when nothing is pending. The condition is
// tested before each pass and there is no time limit, so it must be one that event processing can
// make true.
void runUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Sets up one monitor and a model, drags the brightness through an editor on a fixed timetable,
// waits for the level queue to drain, then works out the figures from the monitor's log.
void previewBenchmark()
{
    QTemporaryDir support;
    qputenv("LUMIVANE_SUPPORT_DIR", support.path().toUtf8());
    SystemClock clock;
    SimulatedPlatform platform;
    GammaState::bindShared(platform.gammaTables());
    FlightRecorder recorder { clock, support.path() };
    ActivityLog activity { support.filePath(QStringLiteral("activity.jsonl")) };
    SimulatedOwnerCheck ownerCheck;
    LogLock lock { std::make_unique<OwnerAuthenticator>(ownerCheck, LogLock::ownerActions()), clock,
        recorder };
    Notifications notifications;

    const QString path = QStringLiteral("/sys/class/drm/card0-DP-1");
    const QByteArray edid = SimulatedEDID::make(0x10AC, 0xD000, 1, QStringLiteral("DELL P2419H"));
    const auto monitor = std::make_shared<SimulatedMonitor>(clock, path);
    monitor->setMinimumReplyDelay(replyDelay);
    // The display, its link EDID and its service share one path, which is what ties them together;
    // the gamma table goes by the display number, 100.
    platform.simulatedDisplayList().addDisplay({ 100, 0, false, path, edid, std::nullopt });
    platform.simulatedDisplayList().setLinkEDID(path, edid);
    platform.simulatedAVServices().addService({ path, monitor, std::nullopt });
    platform.simulatedGammaTables().addDisplay(100, {});
    // Built from the same vendor, product and serial as the EDID above. If they differed, the
    // editor's levels would be addressed to a display the model does not have.
    const QString key = DisplayIdentity { 0x10AC, 0xD000, 1, {}, false, 0 }.key();

    AppModel model(
        platform, clock, AppModelServices { nullptr, &recorder, &activity, &lock, &notifications });
    QCoro::waitFor(model.refresh(false, true));
    SavedToast saved(clock);
    auto editor = std::make_unique<PresetEditor>(model, saved, clock, std::nullopt);
    // Drops the requests made by the refresh, so only those from here on are counted.
    monitor->clearLog();
    int completed = 0;
    // Each row change is taken as the end of one write. Connecting after the refresh keeps its own
    // row changes out of the count.
    QObject::connect(&model, &AppModel::rowsChanged, [&] { ++completed; });

    constexpr int moves = 1000;
    constexpr auto span = 8s;
    const Clock::Duration start = clock.bootTime();
    int inFlightAtMost = 0;
    Clock::Duration lastMove {};
    std::uint16_t lastValue = 0;
    // Writes in the log less row changes seen gives those still in flight: 3 started and 2
    // completed is 1. Only the highest value is kept, so this has to be called often enough to
    // catch a peak.
    const auto note = [&] {
        const int started = int(brightnessWrites(*monitor).size());
        inFlightAtMost = std::max(inFlightAtMost, started - completed);
    };
    for (int i = 0; i < moves; ++i) {
        // Due times are reckoned from the start, not from the previous move, so delays do not add
        // up. Moves are 8 ms apart: move 500 is due at 4 s and the last, 999, at 7.992 s.
        const Clock::Duration due = start + Clock::Duration(span) * i / moves;
        // Events run while waiting, so the model's writes can progress during the drag. A move
        // already overdue skips this loop and is made at once.
        while (clock.bootTime() < due) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            note();
        }
        // Steadily upwards, so that every write changes the row and is counted as it ends.
        const double value = double(i + 1) / moves;
        editor->setLevel(key, PresetLevel::brightness, value);
        lastMove = clock.bootTime();
        // The raw value the last write should carry, kept for the check at the end. The final move
        // has level 1.0.
        lastValue = DisplayController::vcpValue(value, DisplayController::defaultMaximum);
    }
    // Sampling goes on while the queue drains, since writes can still start after the last move.
    runUntil([&] {
        note();
        return model.drainingLevels().empty();
    });

    // Taken before the editor is destroyed, because putting the old level back may add writes that
    // are not part of the drag.
    const std::vector<Testing::MonitorRequest> writes = brightnessWrites(*monitor);
    std::vector<double> cycles;
    // A cycle is the time from one write to the next, so n writes give n - 1 cycles and a single
    // write gives none.
    for (std::size_t i = 1; i < writes.size(); ++i)
        cycles.push_back(milliseconds(writes[i].at - writes[i - 1].at));
    std::sort(cycles.begin(), cycles.end());
    const double cycle = cycles.empty() ? 0 : cycles[cycles.size() / 2];
    // How long after the last move the last write was logged. Against the median cycle, a tail of
    // 150 ms with cycles of 100 ms prints as 1.50.
    const double tail = writes.empty() ? 0 : milliseconds(writes.back().at - lastMove);
    std::printf("preset preview drag: %d moves over %.0f s on one monitor, through the editor\n", moves,
        std::chrono::duration<double>(span).count());
    std::printf("  writes made %zu, writes in flight at most %d (goal 1), levels touched %zu\n",
        writes.size(), inFlightAtMost, editor->touched().size());
    // Without a cycle to divide by, the ratio prints as 0.00. The notice is added when nothing was
    // written or the last write carries another value than the last move.
    std::printf(
        "  last move to last value on the bus %.1f ms = %.2f write cycles of %.1f ms (goal <= 2.0)%s\n", tail,
        cycle > 0 ? tail / cycle : 0.0, cycle,
        !writes.empty() && writes.back().value == lastValue ? ""
                                                            : "  (the last value was not the last written!)");

    // Unsaved: the level goes back before the monitor goes.
    editor.reset();
    // The restored level goes through the same queue, and the model, monitor and platform are
    // locals, so it is drained before they are destroyed.
    runUntil([&] { return model.drainingLevels().empty(); });
    recorder.flush();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Line buffering makes each line appear as it is printed, even when the output goes to a pipe
    // or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    previewBenchmark();
    return 0;
}
