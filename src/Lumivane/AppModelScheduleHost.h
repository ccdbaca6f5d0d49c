#pragma once

#include "ScheduleHost.h"

#include <functional>

namespace Lumivane {

class AppModel;

// The schedule runner's view of the application model. Applying a preset is handed to `apply`, which
// does nothing while unset.
class AppModelScheduleHost final : public ScheduleHost
{
public:
    using Apply = std::function<QCoro::Task<>(Preset preset, bool showHUD)>;

    explicit AppModelScheduleHost(AppModel& model, Apply apply = {});

    void setApply(Apply apply) { m_apply = std::move(apply); }

    std::vector<Schedule> schedules() const override;
    std::vector<Preset> presets() const override;
    std::optional<SolarTimes> solarLocation() const override;
    std::optional<QDateTime> lastRefresh() const override;
    QCoro::Task<> apply(Preset preset, bool showHUD) override;

private:
    AppModel& m_model;
    Apply m_apply;
};

} // namespace Lumivane
