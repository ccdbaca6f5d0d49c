#pragma once

#include "Processes.h"

namespace Lumivane {

// Processes as /proc shows them; starting programs with fork and exec, never through a shell.
class ProcProcesses final : public Processes
{
public:
    std::optional<QString> programName(qint64 pid) const override;
    bool startAfterExit(const QString& program, qint64 pid, std::chrono::milliseconds delay) override;
    void quitApplication() override;
};

} // namespace Lumivane
