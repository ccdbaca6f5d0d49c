// Whole-process benchmark: reads and writes through a DDC session against the simulated monitor on the
// real clock, compared with the least time the protocol's pauses allow. Printed, never asserted.

#include "DisplayEngine/AVServiceTransport.h"
#include "DisplayEngine/DDCSession.h"
#include "Platform/Linux/SystemClock.h"
#include "Platform/Simulated/SimulatedAVServiceDirectory.h"
#include "Platform/Simulated/SimulatedMonitor.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace {

constexpr int operationCount = 200;
constexpr auto copyGap = 10ms;

// The sum of the pauses the protocol requires for a run of requests: each request waits until the
// write delay has passed since the previous one, its two copies are 10 ms apart, and a read waits the
// reply delay before it takes the reply. Bus calls themselves count as free.
class ProtocolFloor
{
public:
    explicit ProtocolFloor(const DDC& config)
        : m_config(config)
    { }

    void add(bool isRead)
    {
        if (m_lastWrite)
            m_elapsed = std::max(m_elapsed, *m_lastWrite + Clock::Duration(m_config.writeDelay));
        m_elapsed += copyGap;
        m_lastWrite = m_elapsed;
        if (isRead)
            m_elapsed += m_config.replyDelay;
    }

    Clock::Duration elapsed() const { return m_elapsed; }

private:
    DDC m_config;
    Clock::Duration m_elapsed {};
    std::optional<Clock::Duration> m_lastWrite;
};

double seconds(Clock::Duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

void report(const char* what, Clock::Duration measured, Clock::Duration floor)
{
    std::printf("%-7s measured %8.3f s   floor %8.3f s   ratio %.4f\n", what, seconds(measured),
        seconds(floor), seconds(measured) / seconds(floor));
}

// Where the time beyond the floor went, from the monitor's own stamps: late second copies, late reads,
// and the turn-around from one transaction's last bus call to the next request beyond what pacing asks.
void reportOverhead(const std::vector<SimulatedMonitor::LogEntry>& log, const DDC& config)
{
    Clock::Duration copies {}, replies {}, turnaround {};
    std::optional<Clock::Duration> firstCopy, lastCopy, lastCall;
    for (const SimulatedMonitor::LogEntry& entry : log) {
        if (entry.kind == SimulatedMonitor::LogEntry::Kind::Read) {
            replies += entry.at - *lastCopy - Clock::Duration(config.replyDelay);
        } else if (firstCopy) {
            copies += entry.at - *firstCopy - Clock::Duration(copyGap);
            lastCopy = entry.at;
            firstCopy.reset();
        } else {
            if (lastCopy)
                turnaround += entry.at - std::max(*lastCall, *lastCopy + Clock::Duration(config.writeDelay));
            firstCopy = entry.at;
        }
        lastCall = entry.at;
    }
    std::printf("beyond the floor: second copies %.1f ms, reply reads %.1f ms, between requests %.1f ms\n",
        seconds(copies) * 1000, seconds(replies) * 1000, seconds(turnaround) * 1000);
}

struct Outcome
{
    Clock::Duration reads {};
    Clock::Duration writes {};
    int failures = 0;
};

QCoro::Task<Outcome> run(DDCSession& session, Clock& clock)
{
    Outcome outcome;
    const Clock::Duration start = clock.monotonic();
    for (int i = 0; i < operationCount; ++i) {
        const DDCReply reply = co_await session.get(i % 2 == 0 ? VCP::brightness : VCP::contrast);
        outcome.failures += reply.isValue() ? 0 : 1;
    }
    const Clock::Duration readsDone = clock.monotonic();
    for (int i = 0; i < operationCount; ++i)
        outcome.failures += co_await session.set(VCP::brightness, std::uint16_t(i % 101)) ? 0 : 1;
    const Clock::Duration writesDone = clock.monotonic();
    outcome.reads = readsDone - start;
    outcome.writes = writesDone - readsDone;
    co_return outcome;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SystemClock clock;

    auto monitor = std::make_shared<SimulatedMonitor>(clock, QStringLiteral("/sys/class/drm/card0-DP-1"));
    // A monitor that has its reply ready no sooner than the host may read it.
    monitor->setMinimumReplyDelay(90ms);
    SimulatedAVServiceDirectory directory;
    directory.addService({ monitor->id(), monitor, std::nullopt });
    const auto links = AVServiceTransport::all(directory);
    const DDC config;
    std::optional<Outcome> outcome;
    {
        DDCSession session(std::make_shared<AVServiceTransport>(links.front()), clock, config);
        outcome = QCoro::waitFor(run(session, clock));
    }

    ProtocolFloor floor(config);
    for (int i = 0; i < operationCount; ++i)
        floor.add(true);
    const Clock::Duration readsFloor = floor.elapsed();
    for (int i = 0; i < operationCount; ++i)
        floor.add(false);
    const Clock::Duration writesFloor = floor.elapsed() - readsFloor;

    std::printf("DDC session against the simulated monitor, real clock: %d reads, then %d writes\n",
        operationCount, operationCount);
    report("reads", outcome->reads, readsFloor);
    report("writes", outcome->writes, writesFloor);
    report("total", outcome->reads + outcome->writes, floor.elapsed());
    reportOverhead(monitor->log(), config);
    std::printf("goal: total ratio <= 1.02\n");
    if (outcome->failures != 0) {
        std::printf("%d operations failed; the figures above do not count\n", outcome->failures);
        return 1;
    }
    return 0;
}
