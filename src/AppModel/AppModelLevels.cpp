/*
 * Carries brightness, contrast and volume from a request to the display, then to the row, the
 * settings, the log and the HUD. Drags and key steps leave their newest value in m_pendingLevels,
 * and one drain per level and display hands the values to the setters in turn. The setters can
 * also be called directly, in which case they replace what is queued. m_writesInFlight and
 * m_landedUnderAsked let the row show what was asked for last and go back to what really landed if
 * that write fails.
 */
#include "AppModel.h"
#include "DisplayEngine/Probe.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/Notifications.h"
#include "Platform/StartTask.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Lumivane {

namespace {

using namespace std::chrono_literals;

// An outside change this soon after one of ours is its echo.
constexpr auto echoWindow = 1s;
// Changes that follow each other faster than this end in one save.
constexpr auto settingsSaveDelay = 500ms;
// Brightness changed outside has to rest this long before the other displays follow it.
constexpr auto elsewhereSyncDelay = 450ms;
// Problem messages use this time in place of the user's HUD duration.
constexpr double problemSeconds = 2.6;

// 0 to 1; what is not a number counts as 0, as the controller writes it.
double clamped(double level)
{
    // NaN needs its own test, since std::clamp passes it through.
    return std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0);
}

QString volumeSymbol(double level)
{
    return level == 0 ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill");
}

} // namespace

// Writes to the monitor where the display is controllable, and otherwise dims in software if that
// is allowed. With neither, nothing counts as written and the call ends like a failed write.
// Setting byRoom marks a level that came from the room light; sync passes the level on to the
// other displays.
QCoro::Task<> AppModel::setBrightness(double value, QString key, bool showHUD, bool sync, bool byRoom)
{
    const QPointer<AppModel> self(this);
    const QPointer<DisplayController> c = controller(key);
    if (!c)
        co_return;
    const std::optional<DisplayRow> copy = row(key);
    if (!copy)
        co_return;
    // The room light follows the user's levels; it never overrides one still on its way.
    if (!byRoom)
        supersedeQueued(PresetLevel::brightness, key, value);

    ActivityKind kind = ActivityKind::brightness;
    bool written = false;
    double applied = clamped(value);
    if (copy->isControllable()) {
        kind = byRoom ? ActivityKind::roomLight : ActivityKind::brightness;
        // The mark ends with this block, before shownOnLanding and landedUnderUnwritten look at
        // the writes in flight. Were it still set there, this write would count as a newer one
        // still on its way.
        const WriteInFlight writing(*this, levelKey(key, PresetLevel::brightness));
        written = co_await c->setBrightness(value);
        if (!self)
            co_return;
    } else if (m_settings.settings(key).allowSoftwareDimming) {
        kind = byRoom ? ActivityKind::roomLight : ActivityKind::softwareDimming;
        written = c->setSoftwareBrightness(value);
        // The dimmer never goes below its floor; what was applied is what the display shows.
        applied = c->softwareFactor();
    }
    const QString queued = levelKey(key, PresetLevel::brightness);
    if (!written) {
        // Only a failed write to the monitor calls for a new look at its capability; a refused
        // software dimming does not.
        if (copy->isControllable())
            recheckAfterFailedWrite(key);
        // A level the display never got is not shown, saved or logged as if it had been.
        if (const std::optional<double> landed = landedUnderUnwritten(queued))
            updateRow(key, [&](DisplayRow& r) { r.brightness = *landed; });
        if (showHUD)
            showProblemHUD(*copy);
        co_return;
    }

    // A running number, not a time: a later change on any display gets a higher one.
    m_levelChangedAt[key] = ++m_levelChanges;
    // The row is read again because it may have changed during the write. The copy from before
    // serves only if it has gone.
    const std::optional<DisplayRow> current = row(key);
    const std::optional<double> old = current ? current->brightness : copy->brightness;
    activityLog().slider(kind, copy->name(), old, applied, now());
    if (const std::optional<double> shown = shownOnLanding(queued, applied))
        updateRow(key, [&](DisplayRow& r) { r.brightness = *shown; });
    updateDisplaySettings(key, [&](DisplaySettings& s) { s.brightness = applied; });
    // Only a user's level teaches the room light its offset: at a room level of 0.5, choosing 0.7
    // stores 0.2. The room light's own writes leave it alone.
    if (!byRoom && m_settings.roomLightOn && m_roomLevel && roomLightEligible(*copy)) {
        const double offset = std::clamp(applied - *m_roomLevel, -1.0, 1.0);
        updateDisplaySettings(key, [&](DisplaySettings& s) { s.roomLightOffset = offset; });
    }
    saveSettings();
    if (sync && m_settings.syncBrightness) {
        co_await syncOthers(value, key);
        if (!self)
            co_return;
    }
    if (showHUD && m_settings.showHUD) {
        this->showHUD({ copy->name(), QStringLiteral("sun.max.fill"), applied, std::nullopt, std::nullopt },
            copy->cgID, m_settings.hudSeconds);
    }
}

// Gives the other controllable displays the same level, one after another. Displays that are
// excluded or only dimmed in software are passed over, and one that fails does not stop the rest.
// The settings are saved once, at the end.
QCoro::Task<> AppModel::syncOthers(double value, QString excluded)
{
    const QPointer<AppModel> self(this);
    const std::vector<DisplayRow> rows = m_rows;
    for (const DisplayRow& other : rows) {
        const QString key = other.id();
        if (key == excluded || m_settings.settings(key).excluded || !other.isControllable())
            continue;
        const QPointer<DisplayController> c = controller(key);
        if (!c)
            continue;
        bool written = false;
        {
            const WriteInFlight writing(*this, levelKey(key, PresetLevel::brightness));
            written = co_await c->setBrightness(value);
        }
        if (!self)
            co_return;
        if (!written) {
            recheckAfterFailedWrite(key);
            continue;
        }
        m_levelChangedAt[key] = ++m_levelChanges;
        updateRow(key, [&](DisplayRow& r) { r.brightness = clamped(value); });
        updateDisplaySettings(key, [&](DisplaySettings& s) { s.brightness = clamped(value); });
    }
    saveSettings();
}

QCoro::Task<> AppModel::setContrast(double value, QString key, bool showHUD)
{
    return setLevel(PresetLevel::contrast, value, std::move(key), showHUD);
}

QCoro::Task<> AppModel::setVolume(double value, QString key, bool showHUD)
{
    return setLevel(PresetLevel::volume, value, std::move(key), showHUD);
}

// The shared path for contrast and volume. There is no software substitute for either, so the
// write goes to the controller even if the row is not controllable, and a failure leaves the
// settings as they were.
QCoro::Task<> AppModel::setLevel(PresetLevel level, double value, QString key, bool showHUD)
{
    const QPointer<AppModel> self(this);
    const QPointer<DisplayController> c = controller(key);
    if (!c)
        co_return;
    const std::optional<DisplayRow> copy = row(key);
    if (!copy)
        co_return;
    const bool isVolume = level == PresetLevel::volume;
    supersedeQueued(level, key, value);

    bool written = false;
    {
        const WriteInFlight writing(*this, levelKey(key, level));
        written = isVolume ? co_await c->setVolume(value) : co_await c->setContrast(value);
    }
    if (!self)
        co_return;
    const QString queued = levelKey(key, level);
    if (!written) {
        if (copy->isControllable())
            recheckAfterFailedWrite(key);
        if (const std::optional<double> landed = landedUnderUnwritten(queued))
            updateRow(key, [&](DisplayRow& r) { (isVolume ? r.volume : r.contrast) = *landed; });
        if (showHUD)
            showProblemHUD(*copy);
        co_return;
    }

    const double applied = clamped(value);
    m_levelChangedAt[key] = ++m_levelChanges;
    const std::optional<DisplayRow> current = row(key);
    const DisplayRow& source = current ? *current : *copy;
    const std::optional<double> old = isVolume ? source.volume : source.contrast;
    activityLog().slider(
        isVolume ? ActivityKind::volume : ActivityKind::contrast, copy->name(), old, applied, now());
    if (const std::optional<double> shown = shownOnLanding(queued, applied))
        updateRow(key, [&](DisplayRow& r) { (isVolume ? r.volume : r.contrast) = *shown; });
    updateDisplaySettings(key, [&](DisplaySettings& s) { (isVolume ? s.volume : s.contrast) = applied; });
    // The result is not needed here because the settings are saved next anyway.
    if (isVolume && c)
        noteVolumeWritten(key, *c);
    saveSettings();
    if (showHUD && m_settings.showHUD) {
        const QString symbol = isVolume ? volumeSymbol(applied) : QStringLiteral("circle.righthalf.filled");
        this->showHUD(
            { copy->name(), symbol, applied, std::nullopt, std::nullopt }, copy->cgID, m_settings.hudSeconds);
    }
}

// A level set directly replaces a queued one, which would otherwise be written after it. The
// requested level is changed only if the queue is active, so that key steps count from the new
// value; no entry is created.
void AppModel::supersedeQueued(PresetLevel level, const QString& key, double value)
{
    const QString queued = levelKey(key, level);
    m_pendingLevels.erase(queued);
    if (const auto requested = m_requestedLevels.find(queued); requested != m_requestedLevels.end())
        requested->second = clamped(value);
}

// Picks what the row shows after a write. If 0.3 lands while 0.6 is queued, the row shows 0.6 and
// 0.3 is kept in m_landedUnderAsked. If 0.6 then fails, landedUnderUnwritten returns 0.3 and the
// row goes back to it.
std::optional<double> AppModel::shownOnLanding(const QString& queued, double landed)
{
    // Writes of one level keep their order on the bus: one still on its way, or queued, was asked later.
    if (!m_writesInFlight.contains(queued) && !m_pendingLevels.contains(queued)) {
        m_landedUnderAsked.erase(queued);
        return landed;
    }
    m_landedUnderAsked.insert_or_assign(queued, landed);
    const auto asked = m_requestedLevels.find(queued);
    // A newer write is under way but no requested level is known, so the row is left for that
    // write to settle.
    if (asked == m_requestedLevels.end())
        return std::nullopt;
    return clamped(asked->second);
}

// Returns the last level that landed, for a row that had shown a later one. It gives nothing while
// another write is running or queued, as that one decides what is shown. The entry is removed, so
// it is used once.
std::optional<double> AppModel::landedUnderUnwritten(const QString& queued)
{
    if (m_writesInFlight.contains(queued) || m_pendingLevels.contains(queued))
        return std::nullopt;
    const auto landed = m_landedUnderAsked.find(queued);
    if (landed == m_landedUnderAsked.end())
        return std::nullopt;
    const double level = landed->second;
    m_landedUnderAsked.erase(landed);
    return level;
}

// Clears the saved mute flag after a volume write, unless the controller still believes the
// monitor is muted; an unknown mute state counts as not muted. Returns true if the settings
// changed, and saving them is left to the caller.
bool AppModel::noteVolumeWritten(const QString& key, const DisplayController& controller)
{
    if (m_settings.settings(key).muted != true || controller.believed().value(VCP::audioMute, 0.0) == 1.0)
        return false;
    updateDisplaySettings(key, [](DisplaySettings& s) { s.muted = false; });
    return true;
}

// Counts the writes running for one level. Two may overlap: the first to end lowers the count from
// 2 to 1 and the entry stays, and the second removes it. The presence of an entry therefore means
// a write is still under way.
AppModel::WriteInFlight::WriteInFlight(AppModel& model, QString levelKey)
    : m_model(&model)
    , m_levelKey(std::move(levelKey))
{
    ++model.m_writesInFlight[m_levelKey];
}

AppModel::WriteInFlight::~WriteInFlight()
{
    // The model may have gone while the write was waiting, and then there is no count to lower.
    if (!m_model)
        return;
    const auto found = m_model->m_writesInFlight.find(m_levelKey);
    if (found != m_model->m_writesInFlight.end() && --found->second <= 0)
        m_model->m_writesInFlight.erase(found);
}

// Turning it off also lifts the dimming in force. The saved brightness is kept.
void AppModel::setSoftwareDimming(bool on, const QString& key)
{
    updateDisplaySettings(key, [on](DisplaySettings& s) { s.allowSoftwareDimming = on; });
    saveSettings();
    if (DisplayController* c = controller(key); c && !on) {
        c->resetSoftwareBrightness();
        const std::optional<DisplayRow> current = row(key);
        // Only a display without monitor control goes to 1.0 in its row; a controllable one shows
        // the monitor's own level, which has not changed.
        if (current && !current->isControllable())
            updateRow(key, [](DisplayRow& r) { r.brightness = 1.0; });
    }
    notifications().post(Notifications::keysChanged);
}

void AppModel::startToggleMute(const QString& key)
{
    startTask(this, [self = QPointer<AppModel>(this), key]() -> QCoro::Task<> {
        if (self)
            co_await self->toggleMute(key);
    });
}

// Works from the row's volume where there is one. At 0.4 the first press stores 0.4 and sets 0,
// and the next press brings 0.4 back. Without a reading it turns to the monitor's mute control.
QCoro::Task<> AppModel::toggleMute(QString key)
{
    const QPointer<AppModel> self(this);
    const std::optional<DisplayRow> copy = row(key);
    if (!copy)
        co_return;
    if (copy->volume && *copy->volume > 0) {
        const double volume = *copy->volume;
        // Stored before the write, so setVolume's own save includes it.
        updateDisplaySettings(key, [volume](DisplaySettings& s) { s.volumeBeforeMute = volume; });
        co_await setVolume(0, key, true);
        co_return;
    }
    if (copy->volume) {
        // At 0 with nothing to give back the speakers already count as silent: pressing "Mute" there
        // must not turn them up.
        if (const std::optional<double> before = m_settings.settings(key).volumeBeforeMute)
            co_await setVolume(*before, key, true);
        co_return;
    }

    // The volume is unknown: toggling never guesses a level. The monitor's own mute control is used where
    // it answers; elsewhere muting is volume 0.
    const QPointer<DisplayController> c = controller(key);
    if (!c)
        co_return;
    // Shows 0 when muted, and otherwise the volume the controller believes, or a full bar if it
    // has none.
    const auto showMute = [&](bool muted) {
        if (m_settings.showHUD) {
            const double shown = muted ? 0.0 : c->believed().value(VCP::audioVolume, 1.0);
            showHUD({ copy->name(), volumeSymbol(shown), shown, std::nullopt, std::nullopt }, copy->cgID,
                m_settings.hudSeconds);
        }
    };
    // A muted display is unmuted; otherwise it is muted where it answers the mute control, else its
    // volume goes to 0.
    const bool muting = c->believed().value(VCP::audioMute, 0.0) != 1.0;
    if (muting) {
        bool answersMute = false;
        if (copy->capability.state == Capability::State::full && c->probe()) {
            const Capability mute = co_await c->probe()->capability(VCP::audioMute);
            if (!self || !c)
                co_return;
            // Only a full answer will do. A mute control that cannot be read back is not relied
            // on, and the volume goes to 0 instead.
            answersMute = mute.state == Capability::State::full;
        }
        if (!answersMute) {
            co_await setVolume(0, key, true);
            co_return;
        }
    }
    const bool written = co_await c->setMuted(muting);
    if (!self || !c)
        co_return;
    if (!written) {
        showProblemHUD(*copy);
        co_return;
    }
    updateDisplaySettings(key, [muting](DisplaySettings& s) { s.muted = muting; });
    saveSettings();
    showMute(muting);
}

// Returns at once and leaves the writing to drain. A newer value overwrites the waiting one: if
// 0.3, 0.4 and 0.5 arrive while 0.2 is being written, only 0.5 follows.
void AppModel::drag(PresetLevel level, double value, const QString& key, bool sync, bool showHUD)
{
    const QString queued = levelKey(key, level);
    // A reading taken from now on may still be older than this write.
    m_levelChangedAt[key] = ++m_levelChanges;
    m_pendingLevels[queued] = PendingLevel { value, sync, showHUD };
    m_requestedLevels[queued] = value;
    // The insert succeeds only for the first value, so one drain runs per level and display. If
    // the mark is already set, its holder picks the new value up.
    if (m_drainingLevels.insert(queued).second) {
        startTask(this, [this, queued, level, key] { return drain(queued, level, key); });
        Q_EMIT drainingLevelsChanged();
    }
}

QCoro::Task<> AppModel::drain(QString queued, PresetLevel level, QString key)
{
    const QPointer<AppModel> self(this);
    // The display's reads wait until the queue is empty: its next level goes out right after the last,
    // so the newest one lands without a read between them.
    const QPointer<DisplayController> c = controller(key);
    // Held until the coroutine ends, so it covers all writes of this queue.
    const DDCSession::WritesFirst writesFirst = c ? c->writesFirst() : DDCSession::WritesFirst();
    while (true) {
        // The look and the ending are one step: a value put while a write is in flight is always taken.
        const auto found = m_pendingLevels.find(queued);
        if (found == m_pendingLevels.end()) {
            m_drainingLevels.erase(queued);
            m_requestedLevels.erase(queued);
            Q_EMIT drainingLevelsChanged();
            co_return;
        }
        const PendingLevel pending = found->second;
        // Removed before the write starts. Removing it afterwards could delete a newer value put
        // there during the wait.
        m_pendingLevels.erase(found);
        switch (level) {
        case PresetLevel::brightness:
            co_await setBrightness(pending.value, key, pending.showHUD, pending.sync, false);
            break;
        case PresetLevel::contrast:
            co_await setContrast(pending.value, key, pending.showHUD);
            break;
        case PresetLevel::volume:
            co_await setVolume(pending.value, key, pending.showHUD);
            break;
        }
        if (!self)
            co_return;
    }
}

// Counts from the level last asked for, then from the row's reading, then from 0.5. Two quick
// steps of 0.1 from 0.5 therefore reach 0.7 even if the first has not landed. A step past either
// end stops at 0 or 1.
void AppModel::step(PresetLevel level, double delta, const QString& key)
{
    const QString queued = levelKey(key, level);
    const std::optional<DisplayRow> current = row(key);
    std::optional<double> reading;
    if (current) {
        switch (level) {
        case PresetLevel::brightness:
            reading = current->brightness;
            break;
        case PresetLevel::contrast:
            reading = current->contrast;
            break;
        case PresetLevel::volume:
            reading = current->volume;
            break;
        }
    }
    double start = 0.5;
    if (const auto requested = m_requestedLevels.find(queued); requested != m_requestedLevels.end())
        start = requested->second;
    else if (reading)
        start = *reading;
    drag(level, clamped(start + delta), key, true, true);
}

// Takes over a brightness that was changed outside the app. The display already has it, so nothing
// is written back; only the row and the settings follow, and the other displays if syncing is on.
QCoro::Task<> AppModel::brightnessChangedElsewhere(std::uint32_t displayID, double level)
{
    const auto found = std::find_if(
        m_rows.cbegin(), m_rows.cend(), [displayID](const DisplayRow& r) { return r.cgID == displayID; });
    if (found == m_rows.cend())
        co_return;
    const QString key = found->id();
    DisplayController* c = controller(key);
    if (!c || c->changedByLumivane(echoWindow))
        co_return;
    m_levelChangedAt[key] = ++m_levelChanges;
    updateRow(key, [level](DisplayRow& r) { r.brightness = level; });
    updateDisplaySettings(key, [level](DisplaySettings& s) { s.brightness = level; });
    saveSettingsSoon();
    // While the room light is following, an outside change is not passed on to the other displays.
    if (m_settings.syncBrightness && !roomLightFollowing()) {
        // Each outside change makes the earlier timers stale, so only the last level of a series
        // goes to the other displays.
        const quint64 generation = ++m_elsewhereGeneration;
        startTask(this, [self = QPointer<AppModel>(this), &clock = m_clock, generation, level, key] {
            return [](QPointer<AppModel> model, Clock& clock, quint64 generation, double level,
                       QString key) -> QCoro::Task<> {
                co_await clock.sleep(elsewhereSyncDelay);
                if (model && model->m_elsewhereGeneration == generation)
                    co_await model->syncOthers(level, key);
            }(self, clock, generation, level, key);
        });
    }
}

// Starts the wait again with every call: calls at 0, 200 and 400 ms give one save at 900 ms.
// m_saveWaiting stays set until that save begins.
void AppModel::saveSettingsSoon()
{
    const quint64 generation = ++m_saveGeneration;
    m_saveWaiting = true;
    startTask(this, [self = QPointer<AppModel>(this), &clock = m_clock, generation] {
        return [](QPointer<AppModel> model, Clock& clock, quint64 generation) -> QCoro::Task<> {
            co_await clock.sleep(settingsSaveDelay);
            if (model && model->m_saveGeneration == generation) {
                model->m_saveWaiting = false;
                model->saveSettings();
            }
        }(self, clock, generation);
    });
}

// Tells a monitor that refuses commands apart from a display that cannot be controlled at all.
void AppModel::showProblemHUD(const DisplayRow& row)
{
    const QString problem = row.capability.state == Capability::State::ddcDisabled
        ? QStringLiteral("This monitor is refusing brightness commands")
        : Branding::productName() + QStringLiteral(" cannot control this display");
    showHUD({ row.name(), QStringLiteral("exclamationmark.triangle.fill"), 0, std::nullopt, problem },
        row.cgID, problemSeconds);
}

} // namespace Lumivane
