#pragma once

#include "LumivaneCore/Preset.h"
#include "LumivaneCore/Schedule.h"
#include "LumivaneCore/SolarTimes.h"

#include <QCoroTask>
#include <QDateTime>
#include <optional>
#include <vector>

namespace Lumivane {

// What the schedule runner needs of the application's model.
class ScheduleHost
{
public:
    virtual ~ScheduleHost() = default;

    virtual std::vector<Schedule> schedules() const = 0;
    virtual std::vector<Preset> presets() const = 0;
    virtual std::optional<SolarTimes> solarLocation() const = 0;
    // When the last look at the displays ended; none before the first has.
    virtual std::optional<QDateTime> lastRefresh() const = 0;
    // Sets the preset's levels, inputs and system volume, and says so on screen when showHUD is set.
    virtual QCoro::Task<> apply(Preset preset, bool showHUD) = 0;
};

} // namespace Lumivane
