#pragma once

#include "Clock.h"

namespace Lumivane {

// The machine's clocks: CLOCK_MONOTONIC, CLOCK_BOOTTIME and the wall clock.
class SystemClock final : public Clock
{
public:
    Duration monotonic() const override;
    Duration bootTime() const override;
    QDateTime wallTime() const override;
    void sleepFor(Duration duration) override;
    QCoro::Task<> sleep(Duration duration) override;
};

} // namespace Lumivane
