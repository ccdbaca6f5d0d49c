/*
 * Brings the extra brightness of XDR displays in line with their settings. The setters store a
 * choice and then call applyExtraBrightness, which walks the rows, shows or hides a window per
 * display and applies a gain. m_extraApplied keeps the last gain that was applied successfully and
 * m_extraWindows the windows; together they tell a later pass what is still to be changed or
 * undone.
 */
#include "AppModel.h"
#include "DisplayEngine/XDRBoost.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/Notifications.h"
#include "Platform/GammaTables.h"
#include "Platform/Platform.h"
#include "Platform/Screens.h"
#include "Platform/StartTask.h"

#include <chrono>
#include <cmath>
#include <set>

namespace Lumivane {

namespace {

using namespace std::chrono_literals;

// One recorded event after a drag of the amount, this long after its last change.
constexpr auto extraRecordDelay = 600ms;
// A gain this close to the one applied is not written again.
constexpr double gainTolerance = 0.001;

QString twoPlaces(double value)
{
    return QString::asprintf("%.2f", value);
}

} // namespace

// A display whose range cannot be read counts as not XDR, so a pass over all displays then drops
// its window and entry.
bool AppModel::isXDR(const DisplayRow& row) const
{
    const std::optional<ScreenRange> range = m_platform.gammaTables().screenRange(row.cgID);
    return range && XDRBoost::isXDR(range->name, range->potentialHeadroom);
}

// Setting force applies the gain even if it is unchanged. Setting only limits the pass to one
// display and skips the clearing of displays that have gone. Without record, no event is written
// for displays that are on; turning one off is recorded either way.
void AppModel::applyExtraBrightness(bool force, std::optional<std::uint32_t> only, bool record)
{
    // The variable only has to exist, even with an empty value, for the pass to do nothing.
    if (qEnvironmentVariableIsSet("LUMIVANE_UPDATE_TEST_FEED"))
        return;
    QList<ScreenFrame> screens;
    for (const Screen& screen : m_platform.screens().screens())
        screens.push_back({ screen.displayNumber, QRectF(screen.frame), screen.isPrimary });

    bool windowsChanged = false;
    std::set<std::uint32_t> seen;
    const std::vector<DisplayRow> rows = m_rows;
    for (const DisplayRow& r : rows) {
        if (!isXDR(r))
            continue;
        seen.insert(r.cgID);
        if (only && *only != r.cgID)
            continue;
        const DisplaySettings s = m_settings.settings(r.id());
        // The window is brought up to date before the gain is compared, so a changed screen layout
        // reaches it even when the gain stays the same.
        if (s.extraBrightnessOn) {
            windowsChanged
                |= m_extraWindows.show(r.cgID, screens).change != ExtraBrightnessWindowMap::Change::None;
            const std::optional<ScreenRange> range = m_platform.gammaTables().screenRange(r.cgID);
            const double headroom = range ? range->potentialHeadroom : 1.0;
            const double gain = XDRBoost::gain(s.extraBrightness, headroom);
            const auto applied = m_extraApplied.find(r.cgID);
            // With 1.5 applied, a new gain of 1.5005 is skipped and 1.502 is written. A display
            // without an entry is always written.
            if (!force && applied != m_extraApplied.end()
                && std::abs(applied->second - gain) <= gainTolerance)
                continue;
            // A failed write leaves no entry, so the next pass tries again even without force.
            const bool ok = XDRBoost::apply(gain, r.cgID);
            if (ok)
                m_extraApplied[r.cgID] = gain;
            else
                m_extraApplied.erase(r.cgID);
            if (record) {
                recorder().record(QStringLiteral("extra-brightness"),
                    { { QStringLiteral("display"), r.name() },
                        { QStringLiteral("on"), QStringLiteral("true") },
                        { QStringLiteral("amount"), twoPlaces(s.extraBrightness) },
                        { QStringLiteral("gain"), twoPlaces(gain) },
                        { QStringLiteral("headroom"), twoPlaces(headroom) },
                        { QStringLiteral("ok"), ok ? QStringLiteral("true") : QStringLiteral("false") } });
            }
            continue;
        }
        // With neither an entry nor a window there is nothing to undo. The window is checked too
        // because a display whose gain write failed has only that.
        if (!m_extraApplied.contains(r.cgID) && !m_extraWindows.window(r.cgID))
            continue;
        // Turning off means applying a gain of 1.0, then dropping the window and the entry.
        XDRBoost::apply(1.0, r.cgID);
        windowsChanged |= m_extraWindows.hide(r.cgID);
        m_extraApplied.erase(r.cgID);
        recorder().record(QStringLiteral("extra-brightness"),
            { { QStringLiteral("display"), r.name() }, { QStringLiteral("on"), QStringLiteral("false") } });
    }

    if (!only) {
        // Displays gone, or no longer XDR displays, lose their window and entry without a word.
        for (auto it = m_extraApplied.begin(); it != m_extraApplied.end();) {
            if (seen.contains(it->first)) {
                ++it;
                continue;
            }
            windowsChanged |= m_extraWindows.hide(it->first);
            it = m_extraApplied.erase(it);
        }
        // A window whose gain write failed has no entry; it goes with its display all the same.
        for (const std::uint32_t display : m_extraWindows.windows().keys()) {
            if (!seen.contains(display))
                windowsChanged |= m_extraWindows.hide(display);
        }
    }
    if (windowsChanged)
        Q_EMIT extraWindowsChanged();
}

// Runs a forced pass over all displays, so other XDR displays that are on are applied and recorded
// again too.
void AppModel::setExtraBrightness(bool on, const QString& key)
{
    updateDisplaySettings(key, [on](DisplaySettings& s) { s.extraBrightnessOn = on; });
    saveSettings();
    applyExtraBrightness(true, std::nullopt, true);
    notifications().post(Notifications::keysChanged);
}

// Stores an amount from 0 to 1 and applies it at once, while the save and the recorded event wait
// for the drag to settle. An amount of 1.3 becomes 1.
void AppModel::setExtraAmount(double amount, const QString& key, bool showHUD)
{
    const std::optional<DisplayRow> r = row(key);
    if (!r)
        return;
    const double old = m_settings.settings(key).extraBrightness;
    // NaN is caught first because std::clamp would return it unchanged.
    const double v = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 1.0);
    updateDisplaySettings(key, [v](DisplaySettings& s) { s.extraBrightness = v; });
    saveSettingsSoon();
    activityLog().slider(ActivityKind::extraBrightness, r->name(), old, v, now());
    applyExtraBrightness(true, r->cgID, false);

    // Each change takes a new number and only the timer holding the latest one records. Of changes
    // numbered 5, 6 and 7 in quick succession, the timers of 5 and 6 find 7 and do nothing.
    const quint64 generation = ++m_extraRecordGeneration;
    startTask(this, [self = QPointer<AppModel>(this), &clock = m_clock, generation, display = r->cgID] {
        // The values go in as parameters, which the coroutine keeps in its own frame; captures
        // would belong to the lambda object. The clock is passed by reference and has to outlive
        // the wait.
        return [](QPointer<AppModel> model, Clock& clock, quint64 generation,
                   std::uint32_t display) -> QCoro::Task<> {
            co_await clock.sleep(extraRecordDelay);
            if (model && model->m_extraRecordGeneration == generation)
                model->applyExtraBrightness(true, display, true);
        }(self, clock, generation, display);
    });

    if (showHUD && m_settings.showHUD) {
        // The parameter showHUD hides the method of that name, hence the explicit this.
        this->showHUD({ r->name(), QStringLiteral("sun.max.trianglebadge.exclamationmark"), v,
                          QStringLiteral("Extra brightness"), std::nullopt },
            r->cgID, m_settings.hudSeconds);
    }
}

} // namespace Lumivane
