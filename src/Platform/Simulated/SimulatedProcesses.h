/*
 * Stands in for the system's processes: a test puts pids and names in, the code under test looks
 * them up or asks for a start or quit, and the test reads the record back.
 */
#pragma once

#include "Processes.h"

#include <QHash>
#include <mutex>
#include <vector>

namespace Lumivane {

// Processes a test names, and a record of the starts and quits asked for.
class SimulatedProcesses final : public Processes
{
public:
    struct Start
    {
        QString program;
        qint64 pid = 0;
        std::chrono::milliseconds delay {};
    };

    std::optional<QString> programName(qint64 pid) const override;
    bool startAfterExit(const QString& program, qint64 pid, std::chrono::milliseconds delay) override;
    void quitApplication() override;

    void putProcess(qint64 pid, const QString& programName);
    void removeProcess(qint64 pid);
    void setStartFails(bool fails);

    std::vector<Start> starts() const;
    int quitRequests() const;

private:
    // Mutable so that the const readers can lock it too.
    mutable std::mutex m_mutex;
    QHash<qint64, QString> m_programs;
    bool m_startFails = false;
    std::vector<Start> m_starts;
    int m_quitRequests = 0;
};

} // namespace Lumivane
