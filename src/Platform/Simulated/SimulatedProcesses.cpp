/*
 * Answers process queries from a table the test fills, and records starts and quits instead of
 * carrying them out. Each method takes the same mutex, so calls may come from several threads.
 */
#include "SimulatedProcesses.h"

namespace Lumivane {

std::optional<QString> SimulatedProcesses::programName(qint64 pid) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_programs.constFind(pid);
    if (found == m_programs.constEnd())
        return std::nullopt;
    return *found;
}

bool SimulatedProcesses::startAfterExit(const QString& program, qint64 pid, std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_mutex);
    // A refused start returns before the push, so starts() lists only the accepted ones.
    if (m_startFails)
        return false;
    m_starts.push_back({ program, pid, delay });
    return true;
}

void SimulatedProcesses::quitApplication()
{
    std::lock_guard lock(m_mutex);
    ++m_quitRequests;
}

void SimulatedProcesses::putProcess(qint64 pid, const QString& programName)
{
    std::lock_guard lock(m_mutex);
    // Inserting a pid that is already present replaces its name.
    m_programs.insert(pid, programName);
}

void SimulatedProcesses::removeProcess(qint64 pid)
{
    std::lock_guard lock(m_mutex);
    m_programs.remove(pid);
}

void SimulatedProcesses::setStartFails(bool fails)
{
    std::lock_guard lock(m_mutex);
    m_startFails = fails;
}

std::vector<SimulatedProcesses::Start> SimulatedProcesses::starts() const
{
    std::lock_guard lock(m_mutex);
    // The copy is made under the lock, so the caller can walk it while further starts are added.
    return m_starts;
}

int SimulatedProcesses::quitRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_quitRequests;
}

} // namespace Lumivane
