/*
 * Puts saved levels back on displays that return, asks displays again what they can do, and keeps
 * the remembered displays and starter presets up to date. A restore runs from putBack to
 * restoreLevel, which holds the same per-level queue marks that drag and drain use, so a restore
 * and a user's change never write one level side by side from the queue. A failed write leads to a
 * recheck of that one display. The coroutines hold a QPointer to the model and test it after a
 * wait before touching members again, since the model can be destroyed meanwhile.
 */
#include "AppModel.h"
#include "DisplayEngine/AVService.h"
#include "DisplayListRules.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "Platform/MonitorName.h"
#include "Platform/Platform.h"
#include "Platform/StartTask.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <array>
#include <chrono>

namespace Lumivane {

namespace {

using namespace std::chrono_literals;

// How long a recheck waits before it looks once more at a display that stayed unreachable.
constexpr auto recheckRetryDelay = 4s;
// The levels a restore puts back, in this order.
constexpr std::array restoredLevels { PresetLevel::brightness, PresetLevel::contrast, PresetLevel::volume };

// The code restoreLevel passes to the controller to ask whether the monitor already holds a level.
VCP restoredCode(PresetLevel level)
{
    switch (level) {
    case PresetLevel::brightness:
        return VCP::brightness;
    case PresetLevel::contrast:
        return VCP::contrast;
    case PresetLevel::volume:
        return VCP::audioVolume;
    }
    return VCP::brightness;
}

} // namespace

// Invalidates each controller's capability, refreshes, and looks once more after the delay if some
// row is still unreachable. The second look is the last for this call, whatever it finds.
QCoro::Task<> AppModel::recheck(bool adoptReadings)
{
    const QPointer<AppModel> self(this);
    for (const auto& [key, c] : m_controllers)
        c->invalidateCapability();
    co_await refresh(true, adoptReadings);
    if (!self)
        co_return;
    const bool unreachable = std::any_of(m_rows.cbegin(), m_rows.cend(),
        [](const DisplayRow& row) { return row.capability.state == Capability::State::unreachable; });
    // Overlapping rechecks share one retry: a call that finds one waiting has done its own refresh
    // and adds no second timer.
    if (!unreachable || m_retryPending)
        co_return;
    m_retryPending = true;
    co_await m_clock.sleep(recheckRetryDelay);
    if (!self)
        co_return;
    // Cleared before the second refresh, so a recheck that starts during it can plan a retry of
    // its own.
    m_retryPending = false;
    co_await refresh(true, adoptReadings);
}

// Puts levels back on the displays named in appeared, one after another. The set is taken by value
// because the coroutine still reads it after suspending.
QCoro::Task<> AppModel::restoreReplugged(std::set<QString> appeared)
{
    const QPointer<AppModel> self(this);
    if (appeared.empty() || !m_settings.restoreAfterWake)
        co_return;
    // Iterates over a copy: m_rows may change while putBack waits, which would invalidate a loop
    // over it.
    const std::vector<DisplayRow> rows = m_rows;
    for (const DisplayRow& row : rows) {
        if (!appeared.contains(row.id()) || row.capability.state == Capability::State::builtIn)
            continue;
        const bool putBackDone = co_await putBack(row);
        if (!self)
            co_return;
        if (putBackDone)
            recorder().record(
                QStringLiteral("restored-after-replug"), { { QStringLiteral("display"), row.name() } });
    }
}

// Tries displays whose settings carry levelsToPutBack. The flag is cleared only once putBack
// reports success, so a display that fails or is not controllable now keeps it for a later call.
QCoro::Task<> AppModel::putBackUnwritten()
{
    const QPointer<AppModel> self(this);
    const std::vector<DisplayRow> rows = m_rows;
    for (const DisplayRow& row : rows) {
        if (!m_settings.settings(row.id()).levelsToPutBack || !row.isControllable())
            continue;
        const bool written = co_await putBack(row);
        if (!self)
            co_return;
        if (!written)
            continue;
        recorder().record(
            QStringLiteral("put-back-after-quit"), { { QStringLiteral("display"), row.name() } });
        updateDisplaySettings(row.id(), [](DisplaySettings& s) { s.levelsToPutBack = false; });
        saveSettings();
    }
}

// Returns true if at least one level is in place. A controllable display gets its levels through
// the monitor, any other one through software dimming. For example, a failed brightness followed
// by a contrast the monitor already holds gives true.
QCoro::Task<bool> AppModel::putBack(DisplayRow target)
{
    const QPointer<AppModel> self(this);
    const QString key = target.id();
    const QPointer<DisplayController> c = controller(key);
    if (!c)
        co_return false;
    const DisplaySettings saved = m_settings.settings(key);

    if (target.isControllable()) {
        // Only levels the monitor holds now are shown; the result says whether any is. A level it held
        // already, or one left to a newer level the user asked for, counts as put back.
        bool any = false;
        for (const PresetLevel level : restoredLevels) {
            const std::optional<bool> inPlace = co_await restoreLevel(level, key);
            if (!self)
                co_return false;
            // An empty result means a newer request has taken over, and value_or(true) counts that
            // as put back.
            any = any || inPlace.value_or(true);
        }
        co_return any;
    }

    // Software dimming needs the user's permission, a display that is not streamed, and a saved
    // brightness. It can restore neither contrast nor volume.
    if (!saved.allowSoftwareDimming || target.identity.isStreamed() || !saved.brightness)
        co_return false;
    if (!c->setSoftwareBrightness(*saved.brightness))
        co_return false;
    // The row shows the factor the controller really applied, which can differ from the saved
    // level because the dimmer has a floor.
    const double applied = c->softwareFactor();
    updateRow(key, [applied](DisplayRow& r) { r.brightness = applied; });
    co_return true;
}

// Gives true when the level is in place, false when there is no saved value, no controller or the
// write failed, and nullopt when a newer request is queued or being written.
QCoro::Task<std::optional<bool>> AppModel::restoreLevel(PresetLevel level, QString key)
{
    const QPointer<AppModel> self(this);
    const QString queued = levelKey(key, level);
    // A level in the queue or on its way was asked for after the saved one.
    if (m_drainingLevels.contains(queued) || m_writesInFlight.contains(queued))
        co_return std::nullopt;
    // Read now, not when the restore began: a level set since then is the one saved.
    const DisplaySettings saved = m_settings.settings(key);
    const std::optional<double> value = level == PresetLevel::brightness ? saved.brightness
        : level == PresetLevel::contrast                                 ? saved.contrast
                                                                         : saved.volume;
    const QPointer<DisplayController> c = controller(key);
    if (!value || !c)
        co_return false;

    // Holds the level's queue while it writes: a level asked for meanwhile is written after it, and a
    // key step counts from it.
    m_drainingLevels.insert(queued);
    // Key steps start from this value: with 0.6 being restored, a step of 0.1 asks for 0.7,
    // whatever older reading the row still shows.
    m_requestedLevels[queued] = *value;
    Q_EMIT drainingLevelsChanged();
    // The monitor's memory wears with every write and the bus is slow: a level it already holds is
    // left alone. One it cannot report is written.
    const std::optional<bool> holds = co_await c->holds(restoredCode(level), *value);
    if (!self)
        co_return false;
    bool inPlace = holds == true;
    if (!inPlace && c) {
        switch (level) {
        case PresetLevel::brightness:
            inPlace = co_await c->setBrightness(*value);
            break;
        case PresetLevel::contrast:
            inPlace = co_await c->setContrast(*value);
            break;
        case PresetLevel::volume:
            inPlace = co_await c->setVolume(*value);
            break;
        }
        if (!self)
            co_return false;
    }
    // Brightness is entered in the row in any case, but contrast and volume only where the row
    // already has a reading, so a restore does not make an unread level appear.
    if (inPlace) {
        updateRow(key, [&](DisplayRow& r) {
            if (level == PresetLevel::brightness)
                r.brightness = value;
            else if (level == PresetLevel::contrast && r.contrast)
                r.contrast = value;
            else if (level == PresetLevel::volume && r.volume)
                r.volume = value;
        });
        // A restored volume can clear the saved mute flag. The settings are saved only when that
        // happened, as the restored level itself came from them.
        if (level == PresetLevel::volume && c && noteVolumeWritten(key, *c))
            saveSettings();
    } else {
        recheckAfterFailedWrite(key);
    }
    // A drag during the write found the queue mark taken and started no drain. Its value is handed
    // to drain here with the marks still set, and drain clears them at its end. Without this the
    // value would wait unwritten.
    if (m_pendingLevels.contains(queued)) {
        startTask(this, [this, queued, level, key] { return drain(queued, level, key); });
    } else {
        m_drainingLevels.erase(queued);
        m_requestedLevels.erase(queued);
        Q_EMIT drainingLevelsChanged();
    }
    co_return inPlace;
}

void AppModel::recheckAfterFailedWrite(const QString& key)
{
    // One at a time per display: the writes of a drag that fail together need one look.
    if (!m_failedWriteRechecks.insert(key).second)
        return;
    startTask(this, [self = QPointer<AppModel>(this), key]() -> QCoro::Task<> {
        if (self)
            co_await self->recheckDisplay(key);
    });
}

// Asks one display for its capability again and updates its row only if the answer differs.
QCoro::Task<> AppModel::recheckDisplay(QString key)
{
    const QPointer<AppModel> self(this);
    const QPointer<DisplayController> c = controller(key);
    if (c) {
        c->invalidateCapability();
        const Capability capability = co_await c->refreshCapability();
        if (!self)
            co_return;
        // Read after the wait, because the row may have gone or changed. It is a copy, so the log
        // entry below still compares with the old state after updateRow.
        const std::optional<DisplayRow> shown = row(key);
        if (c && shown && shown->capability != capability) {
            updateRow(key, [&](DisplayRow& r) { r.capability = capability; });
            if (const std::optional<QString> detail
                = DisplayListRules::capabilityChangeDetail(shown->capability.state, capability))
                activityLog().moment(ActivityKind::capabilityChanged, shown->name(), detail, now());
        }
    }
    // Also reached without a controller. If the key stayed in the set, later failed writes of this
    // display would start no recheck.
    m_failedWriteRechecks.erase(key);
}

// Lists displays that have settings but no row at present. The reader mark is removed from a copy,
// so the saved name stays as it is.
std::vector<std::pair<QString, DisplaySettings>> AppModel::rememberedDisplays() const
{
    std::vector<std::pair<QString, DisplaySettings>> remembered;
    for (const auto& [key, settings] : m_settings.displays) {
        if (row(key))
            continue;
        // A name saved from a desktop reading that had a mark added shows without it.
        DisplaySettings shown = settings;
        if (shown.name)
            shown.name = MonitorName::withoutReaderMark(*shown.name);
        remembered.emplace_back(key, std::move(shown));
    }
    return DisplayListRules::sortedRemembered(std::move(remembered));
}

// Does nothing for a display that has a row now; only an absent one can be forgotten.
void AppModel::forgetDisplay(const QString& key)
{
    if (row(key))
        return;
    LumivaneSettings next = m_settings;
    next.displays.erase(key);
    setSettings(std::move(next));
    saveSettings();
    recorder().record(QStringLiteral("display-forgotten"), { { QStringLiteral("key"), key } });
}

// Asks the platform's services only while no answer is stored, then gives the stored one.
bool AppModel::hasHDMIBridge()
{
    if (!m_hasHDMIBridge)
        m_hasHDMIBridge = AVService::hasHDMIBridge(m_platform.avServices());
    return *m_hasHDMIBridge;
}

// Stores the choice before the recheck, so the refresh already runs under the new setting.
QCoro::Task<> AppModel::setControlHDMIBridge(bool on)
{
    LumivaneSettings next = m_settings;
    next.controlHDMIBridge = on;
    setSettings(std::move(next));
    saveSettings();
    recorder().record(QStringLiteral("hdmi-bridge"),
        { { QStringLiteral("control"), on ? QStringLiteral("on") : QStringLiteral("off") } });
    co_await recheck(true);
}

// Creates presets for the displays present now. Without rows it waits, since the starters are
// built from their keys.
void AppModel::seedStarterPresetsIfNeeded()
{
    // A presets file holding an empty list means the user deleted them all: never refilled.
    if (!m_presets.empty() || m_rows.empty() || QFileInfo::exists(m_presetStore.path()))
        return;
    QStringList keys;
    for (const DisplayRow& row : m_rows)
        keys.append(row.id());
    setPresets(Preset::starters(keys, now()));
    savePresets();
}

// Adds displays that the starter presets do not list yet. A preset holding 0.8 for one display
// gets 0.8 for a new one too; entries already there are kept. Presets not marked as starters are
// left alone.
void AppModel::growStarterPresets()
{
    std::vector<Preset> next = m_presets;
    bool added = false;
    for (Preset& preset : next) {
        if (!preset.starter.value_or(false))
            continue;
        // The first brightness found stands for the whole preset. A starter without any brightness
        // has nothing to pass on and is skipped.
        std::optional<double> level;
        for (const auto& [key, values] : preset.values) {
            if (values.brightness) {
                level = values.brightness;
                break;
            }
        }
        if (!level)
            continue;
        for (const DisplayRow& row : m_rows) {
            const QString key = row.id();
            if (preset.values.contains(key))
                continue;
            // A display that can be dimmed neither way is left out. It can still be added by a
            // later call, once it is controllable or software dimming is allowed.
            if (!row.isControllable() && !m_settings.settings(key).allowSoftwareDimming)
                continue;
            PresetValues values;
            values.brightness = level;
            preset.values.emplace(key, values);
            added = true;
        }
    }
    // The work was done on a copy, so with nothing added the presets are neither replaced nor
    // saved.
    if (!added)
        return;
    setPresets(std::move(next));
    savePresets();
}

} // namespace Lumivane
