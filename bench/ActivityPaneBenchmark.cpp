// The Activity Log pane over a 90-day log of 100,000 lines: the time from choosing the pane (making its
// model and view, the view loaded as the Settings window loads it, 30 days shown, the log unlocked) to
// the first frame that draws the day cards and to the first that draws the top card's rows, and the
// longest stall of the main thread meanwhile, seen as the longest gap between ticks of a 1 ms timer. On
// a loaded machine such a gap also holds the time other programs had the core; the longest block is the
// main thread's own time between two ticks (its CPU time), which is what holds up its frames on any
// machine. The first run is the first opening in the process: its views are compiled and made for the
// first time.
//
// A zero timer and the tick can trade places, so that two turns of the event loop fall between two
// ticks; the longest turn (the main thread's own time between two of its looks for new events, where
// input and frames get their turn) is printed beside the longest block.
//
// With --steps, each block over 4 ms is printed with what changed across it: the day cards in the model,
// the top card's rows, the objects the engine still had to make, and the frames drawn.
//
// Figures are printed, never asserted.

#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/LogLock.h"
#include "Platform/Simulated/VirtualClock.h"
#include "Settings/ActivityDay.h"
#include "Settings/ActivityDayList.h"
#include "Settings/ActivityPane.h"
#include "Settings/ActivityRowList.h"
#include "Settings/IdleIncubation.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace Lumivane;

namespace {

constexpr int lineCount = 100000;
constexpr int dayCount = 90;

// Never asked: the benchmark's lock is not required.
class NoCheck final : public DeviceAuthenticating
{
public:
    std::optional<QString> unavailableReason() override { return std::nullopt; }
    QCoro::Task<DeviceAuthResult> authenticate(QString) override { co_return DeviceAuthResult::failed(); }
};

void writeLog(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 span = qint64(dayCount) * 24 * 3600;
    const ActivityKind kinds[] = { ActivityKind::brightness, ActivityKind::volume, ActivityKind::input,
        ActivityKind::displayConnected, ActivityKind::preset };
    for (int i = 0; i < lineCount; ++i) {
        const QDateTime started = now.addSecs(-span * i / lineCount);
        const ActivityKind kind = kinds[i % 5];
        ActivityEntry entry { ActivityEntry::newId(), kind, QStringLiteral("Vantage %1").arg(i % 3 + 1),
            std::nullopt, std::nullopt, std::nullopt, started, started.addSecs(i % 4 == 0 ? 90 : 5),
            1 + i % 3 };
        if (kind == ActivityKind::brightness || kind == ActivityKind::volume) {
            entry.from = (i % 100) / 100.0;
            entry.to = ((i + 37) % 100) / 100.0;
        } else if (kind == ActivityKind::input) {
            entry.detail = QStringLiteral("HDMI 2");
        }
        if (const auto line = entry.toJsonLine())
            file.write(*line + '\n');
    }
}

const char* hostQml = R"(
import QtQuick
import Lumivane.Settings

Flickable {
    id: page
    required property QtObject pane
    width: 700
    height: 600
    contentHeight: body.height
    clip: true
    Column {
        id: body
        width: page.width
        // As the Settings window loads the pane.
        Loader {
            width: parent.width
            asynchronous: true
            Component.onCompleted: setSource("qrc:/qt/qml/Lumivane/Settings/ActivityPane.qml", { pane: page.pane })
        }
    }
}
)";

double monotonicSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The calling thread's own CPU time.
double threadMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// What the pane had made at one tick.
struct Made
{
    int days = 0;
    int topRows = 0;
    int incubating = 0;
    int frames = 0;
};

struct Step
{
    double block = 0;
    // When it ended, on CLOCK_MONOTONIC, to line it up with a profiler's record.
    double endedAt = 0;
    Made before;
    Made after;
};

struct Run
{
    double toDrawn = 0;
    double toRowsDrawn = 0;
    double toArrived = 0;
    double longestStall = 0;
    double longestBlock = 0;
    double longestTurn = 0;
    // The main thread's share of making the pane's view.
    double viewMade = 0;
    qsizetype days = 0;
    std::vector<Step> longSteps;
};

Run choosePane(QQmlEngine& engine, QQuickWindow& window, LogLock& lock)
{
    Run run;
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    double tickCpu = threadMilliseconds();
    ActivityPane* shownPane = nullptr;
    int frames = 0;
    const auto made = [&] {
        Made now { 0, 0,
            engine.incubationController() ? engine.incubationController()->incubatingObjectCount() : 0,
            frames };
        if (const auto* days = shownPane ? qobject_cast<ActivityDayList*>(shownPane->days()) : nullptr) {
            now.days = days->rowCount();
            now.topRows = days->rowCount() > 0 ? days->rows(0)->rowCount() : 0;
        }
        return now;
    };
    Made lastMade = made();
    const auto tick = [&] {
        run.longestStall = std::max(run.longestStall, double(sinceTick.nsecsElapsed()) / 1e6);
        const double cpu = threadMilliseconds();
        const Made now = made();
        run.longestBlock = std::max(run.longestBlock, cpu - tickCpu);
        if (cpu - tickCpu > 4)
            run.longSteps.push_back({ cpu - tickCpu, monotonicSeconds(), lastMade, now });
        tickCpu = cpu;
        lastMade = now;
    };
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        tick();
        sinceTick.restart();
    });
    double turnCpu = threadMilliseconds();
    const QMetaObject::Connection turns = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&] {
            const double cpu = threadMilliseconds();
            run.longestTurn = std::max(run.longestTurn, cpu - turnCpu);
            turnCpu = cpu;
        });
    clock.start();
    sinceTick.start();
    ticker.start();
    const double makingStarted = threadMilliseconds();

    auto pane = std::make_unique<ActivityPane>(lock, ActivityLog::shared(), dayCount, [] {});
    shownPane = pane.get();
    pane->choosePeriod(30);
    QQmlComponent component(&engine);
    component.setData(hostQml, QUrl(QStringLiteral("qrc:/activity-benchmark/Host.qml")));
    std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        { { QStringLiteral("pane"), QVariant::fromValue<QObject*>(pane.get()) } })));
    if (!view) {
        std::fprintf(stderr, "activity_pane_benchmark: %s\n", qPrintable(component.errorString()));
        return run;
    }
    view->setParentItem(window.contentItem());
    pane->appear();
    run.viewMade = threadMilliseconds() - makingStarted;

    QEventLoop loop;
    bool arrived = false;
    QObject::connect(pane.get(), &ActivityPane::loaded, &loop, [&] {
        arrived = true;
        run.toArrived = double(clock.nsecsElapsed()) / 1e6;
    });
    // The top card's rows are made after the frame that places the cards: the run goes on until a
    // frame draws them.
    const auto topRowsHeld = [&] {
        const auto* days = qobject_cast<ActivityDayList*>(pane->days());
        return days && days->rowCount() > 0 && days->rows(0)->rowCount() > 0;
    };
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        ++frames;
        if (!arrived)
            return;
        // The frame itself is drawn on this thread; its stall ends here.
        tick();
        if (run.toDrawn == 0)
            run.toDrawn = double(clock.nsecsElapsed()) / 1e6;
        if (topRowsHeld()) {
            run.toRowsDrawn = double(clock.nsecsElapsed()) / 1e6;
            loop.quit();
        }
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    ticker.stop();
    tick();
    QObject::disconnect(turns);
    run.days = pane->dayList().size();

    shownPane = nullptr;
    pane->disappear();
    view.reset();
    pane.reset();
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QTemporaryDir support;
    qputenv("LUMIVANE_SUPPORT_DIR", support.path().toUtf8());
    writeLog(ActivityLog::shared().path());
    std::printf("log: %d lines over %d days, %lld bytes\n", lineCount, dayCount,
        qlonglong(QFile(ActivityLog::shared().path()).size()));

    {
        // The worker's share, for comparison.
        QElapsedTimer timer;
        timer.start();
        const QList<ActivityEntry> entries = ActivityLog::shared().entries(30, QDateTime::currentDateTime());
        const double read = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        const QList<ActivityDay> days = ActivityDay::group(
            entries, QDateTime::currentDateTime(), QTimeZone::systemTimeZone(), QLocale());
        std::printf("on the worker: reading %lld entries %.1f ms, grouping into %lld days %.1f ms\n",
            qlonglong(entries.size()), read, qlonglong(days.size()), double(timer.nsecsElapsed()) / 1e6);
    }

    VirtualClock clock;
    FlightRecorder recorder(clock, support.path());
    LogLock lock(std::make_unique<NoCheck>(), clock, recorder);
    lock.setRequired(false);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // As the Settings window's host gives its engine.
    IdleIncubation incubation;
    engine.setIncubationController(&incubation);
    QQuickWindow window;
    window.resize(940, 660);
    window.show();

    std::vector<double> times;
    std::vector<double> rowTimes;
    std::vector<double> stalls;
    std::vector<double> blocks;
    std::vector<double> turns;
    const bool steps = app.arguments().contains(QStringLiteral("--steps"));
    for (int i = 0; i < 5; ++i) {
        const Run run = choosePane(engine, window, lock);
        std::printf("run %d: %lld day cards, chosen to data arrived %.1f ms, to drawn %.1f ms, to the top "
                    "card's rows drawn %.1f ms, longest main-thread stall %.1f ms, longest main-thread "
                    "block %.1f ms, longest turn of the event loop %.1f ms (making the view %.1f ms)\n",
            i + 1, qlonglong(run.days), run.toArrived, run.toDrawn, run.toRowsDrawn, run.longestStall,
            run.longestBlock, run.longestTurn, run.viewMade);
        if (steps) {
            for (const Step& step : run.longSteps)
                std::printf("  block %.1f ms ending at %.4f s: day cards %d -> %d, top card's rows %d -> %d, "
                            "objects to make %d -> %d, frames %d -> %d\n",
                    step.block, step.endedAt, step.before.days, step.after.days, step.before.topRows,
                    step.after.topRows, step.before.incubating, step.after.incubating, step.before.frames,
                    step.after.frames);
        }
        times.push_back(run.toDrawn);
        rowTimes.push_back(run.toRowsDrawn);
        stalls.push_back(run.longestStall);
        blocks.push_back(run.longestBlock);
        turns.push_back(run.longestTurn);
    }
    const double first = times.front();
    std::sort(times.begin(), times.end());
    std::printf("chosen to day cards drawn: first %.1f ms, median %.1f ms (goal: under 300 ms)\n", first,
        times[times.size() / 2]);
    std::sort(rowTimes.begin(), rowTimes.end());
    std::printf("chosen to the top card's rows drawn: median %.1f ms\n", rowTimes[rowTimes.size() / 2]);
    std::printf("longest main-thread stall: worst %.1f ms, median %.1f ms (goal: none over 16 ms)\n",
        *std::max_element(stalls.begin(), stalls.end()), stalls[stalls.size() / 2]);
    const double firstBlock = blocks.front();
    std::sort(blocks.begin(), blocks.end());
    std::printf("longest main-thread block (its own time between two ticks): first opening %.1f ms, worst "
                "%.1f ms, median %.1f ms (goal: none over 16 ms)\n",
        firstBlock, blocks.back(), blocks[blocks.size() / 2]);
    const double firstTurn = turns.front();
    std::sort(turns.begin(), turns.end());
    std::printf(
        "longest turn of the main thread's event loop (its own time between two looks for events): first "
        "opening %.1f ms, worst %.1f ms, median %.1f ms\n",
        firstTurn, turns.back(), turns[turns.size() / 2]);
    return 0;
}
