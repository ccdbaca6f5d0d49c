/*
 * Passes the schedule runner's questions straight to the application model, so each answer is the
 * model's current one, and hands a preset to a callback.
 */
#include "AppModelScheduleHost.h"

#include "AppModel/AppModel.h"

namespace Lumivane {

AppModelScheduleHost::AppModelScheduleHost(AppModel& model, Apply apply)
    : m_model(model)
    , m_apply(std::move(apply))
{ }

std::vector<Schedule> AppModelScheduleHost::schedules() const
{
    return m_model.schedules();
}

std::vector<Preset> AppModelScheduleHost::presets() const
{
    return m_model.presets();
}

std::optional<SolarTimes> AppModelScheduleHost::solarLocation() const
{
    return m_model.settings().solarLocation;
}

std::optional<QDateTime> AppModelScheduleHost::lastRefresh() const
{
    return m_model.lastRefresh();
}

QCoro::Task<> AppModelScheduleHost::apply(Preset preset, bool showHUD)
{
    // With no callback set, the coroutine finishes without applying anything.
    if (m_apply)
        co_await m_apply(std::move(preset), showHUD);
}

} // namespace Lumivane
