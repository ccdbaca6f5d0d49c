#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <chrono>

namespace Lumivane {

// Every pause and every reading of time in the engine and the model goes through a Clock, so that
// tests run on virtual time and can assert exact timings without sleeping.
class Clock
{
public:
    using Duration = std::chrono::nanoseconds;

    virtual ~Clock() = default;

    // Time since an arbitrary start that does not advance while the machine sleeps.
    virtual Duration monotonic() const = 0;
    // Time since boot, including time spent asleep (CLOCK_BOOTTIME).
    virtual Duration bootTime() const = 0;
    // The wall clock.
    virtual QDateTime wallTime() const = 0;

    // Blocks the calling thread; used by worker threads such as a DDC session's executor.
    virtual void sleepFor(Duration duration) = 0;
    // Suspends the calling coroutine; used on the main thread.
    virtual QCoro::Task<> sleep(Duration duration) = 0;
};

} // namespace Lumivane
