/*
 * Puts displays back in order after the machine sleeps, and puts software dimming back where it
 * applies. The wake path waits for the configured delay, runs a recheck, then walks the rows and
 * calls putBack on each, counting those that report a write. The two dimming methods cover
 * displays that cannot be controlled: one starts from the saved brightness, the other from the
 * factor the controller already holds.
 */
#include "AppModel.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/FlightRecorder.h"

#include <chrono>

namespace Lumivane {

QCoro::Task<> AppModel::restoreAfterWake()
{
    if (!m_settings.restoreAfterWake)
        co_return;
    const QPointer<AppModel> self(this);
    Clock& clock = m_clock;
    // Counted, so that a second wake's restore does not end the first one's early, nor the other way.
    ++m_wakeRestores;

    if (m_settings.restoreDelaySeconds > 0) {
        co_await clock.sleep(std::chrono::duration_cast<Clock::Duration>(
            std::chrono::duration<double>(m_settings.restoreDelaySeconds)));
        // The model may be destroyed while the coroutine is suspended, so self is tested after
        // each wait before a member is touched.
        if (!self)
            co_return;
    }
    co_await recheck(false);
    if (!self)
        co_return;

    int putBackCount = 0;
    // A copy, because m_rows may be replaced while putBack is awaited, which would invalidate the
    // loop's iterators.
    const std::vector<DisplayRow> rows = m_rows;
    for (const DisplayRow& r : rows) {
        if (r.capability.state == Capability::State::builtIn)
            continue;
        const bool written = co_await putBack(r);
        if (!self)
            co_return;
        if (written)
            ++putBackCount;
    }

    recorder().record(QStringLiteral("restored-after-wake"),
        { { QStringLiteral("displays"), QString::number(m_rows.size()) } });
    // Only the displays that were given their levels again are counted.
    activityLog().moment(ActivityKind::restoredAfterWake, Branding::productName(),
        QStringLiteral("Put %1 display%2 back after sleep.")
            .arg(putBackCount)
            .arg(putBackCount == 1 ? QString() : QStringLiteral("s")),
        now());
    --m_wakeRestores;
}

std::optional<double> AppModel::resumeSoftwareDimming(const DisplayRow& row)
{
    const QString key = row.id();
    const DisplaySettings saved = m_settings.settings(key);
    DisplayController* const c = controller(key);
    // A saved brightness of 1.0 or more needs no dimming. With 0.4 saved and the other conditions
    // met, 0.4 goes to the controller, and the caller gets the factor the controller then reports.
    if (!c || row.isControllable() || row.identity.isStreamed() || !saved.allowSoftwareDimming
        || !saved.brightness || *saved.brightness >= 1.0)
        return std::nullopt;
    if (!c->setSoftwareBrightness(*saved.brightness))
        return std::nullopt;
    return c->softwareFactor();
}

QCoro::Task<> AppModel::reapplySoftwareDimming()
{
    const QPointer<AppModel> self(this);
    const std::vector<DisplayRow> rows = m_rows;
    for (const DisplayRow& r : rows) {
        const QString key = r.id();
        if (r.isControllable() || r.identity.isStreamed() || !m_settings.settings(key).allowSoftwareDimming)
            continue;
        const QPointer<DisplayController> c = controller(key);
        if (!c)
            continue;
        // The factor in effect is sent again, not the saved level; a factor of 1 means the picture
        // is not dimmed, so nothing is sent.
        const double factor = c->softwareFactor();
        if (factor < 1)
            c->setSoftwareBrightness(factor);
    }
    co_return;
}

} // namespace Lumivane
