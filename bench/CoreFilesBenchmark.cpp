// Costs of the core's files: activity appends and sweeps, diagnostics recording with its trim.

#include "LumivaneCore/ActivityEntry.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "Platform/Simulated/VirtualClock.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Lumivane;

namespace {

// A fixed moment that the entries' times and the sweep are reckoned from, so their ages are the
// same on every run.
const QDateTime now(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC);

// Wall time per operation, next to the time per batch; the diagnostics work runs on its own thread.
void perOperation(benchmark::State& state, qint64 operations, const char* name)
{
    state.SetItemsProcessed(state.iterations() * operations);
    // The inverted rate gives seconds per operation: a batch of 10,000 that takes 50 ms shows as 5
    // µs. The rate follows wall time only because each benchmark here is registered with
    // UseRealTime; otherwise it would use CPU time.
    state.counters[name] = benchmark::Counter(
        double(operations), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void appendActivity(benchmark::State& state)
{
    constexpr int entries = 10'000;
    for (auto _ : state) {
        state.PauseTiming();
        // Each batch starts with an empty folder, made off the clock. It is declared before the
        // log, so it is destroyed after it.
        QTemporaryDir folder;
        ActivityLog log(folder.filePath("activity.jsonl"));
        state.ResumeTiming();
        for (int i = 0; i < entries; ++i)
            log.moment(ActivityKind::preset, QStringLiteral("Evening"), QStringLiteral("from the menu"),
                now.addSecs(i));
    }
    perOperation(state, entries, "per_entry");
}
BENCHMARK(appendActivity)->Unit(benchmark::kMillisecond)->UseRealTime();

void sweepActivity(benchmark::State& state)
{
    constexpr int lines = 100'000;
    // One line in ten is past the 90 days kept, so every sweep rewrites the file.
    QByteArray content;
    for (int i = 0; i < lines; ++i) {
        // Every tenth line is 100 days old. The others are i minutes old, at most 99,999 minutes
        // or about 69 days, so 90,000 lines stay within the limit.
        const QDateTime started = now.addSecs(i % 10 == 0 ? -100 * 86'400 : -i * 60);
        const ActivityEntry entry { ActivityEntry::newId(), ActivityKind::brightness, QStringLiteral("Desk"),
            0.3, 0.7, std::nullopt, started, started.addSecs(12), 8 };
        content += *entry.toJsonLine() + '\n';
    }
    QTemporaryDir folder;
    const QString path = folder.filePath("activity.jsonl");
    ActivityLog log(path);
    for (auto _ : state) {
        state.PauseTiming();
        // A sweep removes the old lines, so the full content is put back before each one;
        // otherwise only the first would have anything to drop. Closing the file writes out what
        // is buffered before the sweep starts.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        file.close();
        state.ResumeTiming();
        log.sweep(now);
    }
    perOperation(state, lines, "per_line");
}
BENCHMARK(sweepActivity)->Unit(benchmark::kMillisecond)->UseRealTime();

void recordDiagnostics(benchmark::State& state)
{
    constexpr int events = 10'000;
    VirtualClock clock(now);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        FlightRecorder recorder(clock, folder.path());
        state.ResumeTiming();
        for (int i = 0; i < events; ++i) {
            recorder.record(QStringLiteral("probed"),
                { { QStringLiteral("display"), QStringLiteral("Desk") },
                    { QStringLiteral("key"), QString::number(i) },
                    { QStringLiteral("route"), QStringLiteral("direct") },
                    { QStringLiteral("state"), QStringLiteral("full") } });
        }
        // Inside the timed part, so that work still waiting on the recorder's thread is counted,
        // not just the cost of handing events over.
        recorder.flush();
    }
    perOperation(state, events, "per_event");
}
BENCHMARK(recordDiagnostics)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
