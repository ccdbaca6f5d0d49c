#pragma once

#include <QString>
#include <chrono>
#include <optional>

namespace Lumivane {

// Facts about other processes, and starting this application afresh.
class Processes
{
public:
    virtual ~Processes() = default;

    // The file name of the program the process runs, or none when the process is gone or unreadable.
    virtual std::optional<QString> programName(qint64 pid) const = 0;

    // Starts the program with no arguments and no shell once the process `pid` has ended (waiting at
    // most a few seconds for it) and at least `delay` from now. False when it could not be started.
    virtual bool startAfterExit(const QString& program, qint64 pid, std::chrono::milliseconds delay) = 0;

    // Asks this application to quit the normal way, from its event loop.
    virtual void quitApplication() = 0;
};

} // namespace Lumivane
