/*
 * Shows the sound devices and players as last read, and carries out what the user asks of them:
 * switching device, volume, mute and moving a player to the current output. Requests go through a
 * shared queue and readings come back asynchronously, so two counters decide what may be shown:
 * one drops readings asked for before a user's change, the other drops those older than what is
 * shown. While a move is under way nothing is shown at all. Volume and mute first look for a
 * display whose speakers match the device, and are then set on that display instead of the sound
 * system. The model may be gone after any wait, so coroutines check for it before going on.
 */
#include "AppModel.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/AudioReading.h"
#include "LumivaneCore/AudioRequests.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/MonitorSpeakers.h"
#include "LumivaneCore/SystemAudio.h"
#include "Platform/Platform.h"
#include "Platform/Screens.h"
#include "Platform/StartTask.h"

#include <QCoroFuture>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace Lumivane {

namespace {

using namespace std::chrono_literals;

// Strays are reported once the output has stayed the same this long.
constexpr double settleSeconds = 2.0;
// Makes the re-check land past settleSeconds; a wake-up slightly early would find the output still
// settling and wait again.
constexpr auto settleMargin = 100ms;
// A run of volume changes of one device this close together is one activity entry.
constexpr auto soundLogDelay = 700ms;
// How often and how many times a move looks whether the player left the old device.
constexpr auto moveLookInterval = 200ms;
// Counted from 0, so the look with number 12 is the last: 13 looks, with about 2.6 seconds of
// sleep in total.
constexpr int moveLooks = 12;

// Gives a copy, so the result stays valid when the list it came from is replaced. If several
// devices are active, the first one counts.
std::optional<AudioDevice> activeDevice(const QList<AudioDevice>& devices)
{
    const auto found
        = std::find_if(devices.cbegin(), devices.cend(), [](const AudioDevice& d) { return d.isActive; });
    return found == devices.cend() ? std::nullopt : std::optional<AudioDevice>(*found);
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// Callers that don't await it may drop the task, as it starts at once and runs on by itself. It
// shows at most one reading, and asks again as long as user changes overtake its readings.
QCoro::Task<> AppModel::refreshAudio()
{
    // A coroutine of its own that holds the model weakly, and the queue and platform its reads need.
    return [](QPointer<AppModel> model, Platform* platform,
               std::shared_ptr<AudioRequests> requests) -> QCoro::Task<> {
        for (;;) {
            // A move ends with a refresh of its own.
            if (!model || model->m_movingSound)
                co_return;
            // Both counters are taken before the request goes out, as they must describe the
            // moment of asking, not of answering.
            const quint64 writes = model->m_audioWrites;
            const quint64 asked = ++model->m_audioReadsAsked;
            QFuture<AudioReading> reading
                = requests->run<AudioReading>([platform] { return AudioReading::read(*platform); });
            const AudioReading read = co_await reading;
            if (!model)
                co_return;
            // A reading asked for before a change the user made would show what the change replaced.
            if (model->m_audioWrites != writes)
                continue;
            // Answers may be taken up out of order; one older than what is shown is no news.
            if (asked > model->m_audioReadShown) {
                // If readings 5 and 6 are under way and 6 arrives first, it is shown and this
                // becomes 6; reading 5 then fails the test and is dropped.
                model->m_audioReadShown = asked;
                model->showAudio(read);
            }
            co_return;
        }
    }(this, &m_platform, m_audioRequests);
}

// Compares each part with what is held and signals only real differences. The order matters: the
// time of the output's change must be up to date before the strays are worked out, since they
// depend on it.
void AppModel::showAudio(const AudioReading& reading)
{
    if (m_movingSound)
        return;
    const QList<AudioDevice>& outputs = reading.outputs;
    const QList<AudioDevice>& inputs = reading.inputs;
    if (outputs != m_outputs) {
        m_outputs = outputs;
        Q_EMIT outputsChanged();
    }
    if (inputs != m_inputs) {
        m_inputs = inputs;
        Q_EMIT inputsChanged();
    }
    const std::optional<AudioDevice> active = activeDevice(outputs);
    const std::optional<SystemOutput> output
        = active ? std::optional<SystemOutput>(SystemOutput(*active)) : std::nullopt;
    if (output != m_systemOutput) {
        m_systemOutput = output;
        Q_EMIT systemOutputChanged();
    }

    // The first device seen, also after a time without one, is no change of the output.
    if (active && !m_lastOutput) {
        m_lastOutput = active->id;
    } else if (active && active->id != *m_lastOutput) {
        m_outputChangedAt = now();
        m_lastOutput = active->id;
    } else if (!active && m_lastOutput) {
        // Losing the output counts as a change and starts the settling time, though the device
        // that appears next doesn't restart it.
        m_outputChangedAt = now();
        m_lastOutput.reset();
    }

    // Empty while the output settles, which also clears the unmoved and recorded sets below;
    // strays still there afterwards are recorded anew.
    const QList<StrayPlayback> strays = currentStrays(reading);
    if (strays != m_strays) {
        m_strays = strays;
        Q_EMIT straysChanged();
    }
    QSet<QString> ids;
    for (const StrayPlayback& stray : strays)
        ids.insert(stray.id());
    // Asks whether all unmoved ids are still strays. Those that ended or moved after all are
    // dropped, and the signal is emitted only if there were some.
    if (!ids.contains(m_unmoved)) {
        m_unmoved.intersect(ids);
        Q_EMIT unmovedChanged();
    }
    for (const StrayPlayback& stray : strays) {
        if (m_recordedStrays.contains(stray.id()))
            continue;
        m_recordedStrays.insert(stray.id());
        recorder().record(QStringLiteral("audio-stray"),
            { { QStringLiteral("app"), stray.player.app },
                { QStringLiteral("process"), stray.player.processBundleID },
                { QStringLiteral("playingOn"), stray.deviceName },
                { QStringLiteral("output"),
                    m_systemOutput ? m_systemOutput->name : QStringLiteral("none") } });
    }
    // A stray that ends and comes back is recorded again.
    m_recordedStrays.intersect(ids);
}

QList<StrayPlayback> AppModel::currentStrays(const AudioReading& reading)
{
    if (reading.outputs.isEmpty() || !reading.playsElsewhere)
        return {};
    // With no change of output seen yet, the time counts as already settled, so strays are
    // reported from the first reading on.
    const double elapsed
        = m_outputChangedAt ? double(m_outputChangedAt->msecsTo(now())) / 1000.0 : settleSeconds;
    if (elapsed >= settleSeconds)
        return StrayPlayback::find(reading.outputs, reading.players, reading.alertDevice);

    // Still settling: one re-check just after the output has been the same for long enough.
    const quint64 generation = ++m_settleGeneration;
    // If the output changed 0.5 seconds ago, this waits the remaining 1.5 seconds plus the margin,
    // 1.6 in all.
    const auto wait
        = std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(settleSeconds - elapsed))
        + settleMargin;
    startTask(this, [self = QPointer<AppModel>(this), &clock = m_clock, generation, wait] {
        return [](QPointer<AppModel> model, Clock& clock, quint64 generation,
                   Clock::Duration wait) -> QCoro::Task<> {
            co_await clock.sleep(wait);
            if (model && model->m_settleGeneration == generation)
                model->refreshAudio();
        }(self, clock, generation, wait);
    });
    return {};
}

void AppModel::setMovingSound(bool moving)
{
    if (moving == m_movingSound)
        return;
    m_movingSound = moving;
    Q_EMIT movingSoundChanged();
}

// Moves a player by nudging the output between the active device and the stray's, then watches
// whether the player has left the stray's device. Does nothing without an active output. Both
// devices are held as copies, since the model's lists may change during the waits.
QCoro::Task<> AppModel::moveHere(StrayPlayback stray)
{
    const QPointer<AppModel> self(this);
    const std::optional<AudioDevice> active = activeDevice(m_outputs);
    if (!active)
        co_return;
    Platform& platform = m_platform;
    Platform* const machine = &m_platform;
    Clock& clock = m_clock;
    // Shared, so that the requests of a move that outlives the model still have their queue.
    const std::shared_ptr<AudioRequests> requests = m_audioRequests;

    // The flag keeps new readings from being asked for or shown, and the raised counter makes
    // those already under way stale, so the passing switch of devices never appears as a change of
    // output.
    setMovingSound(true);
    ++m_audioWrites;
    const bool back = co_await SystemAudio::nudge(platform, requests, active->id, stray.device);
    if (!self)
        co_return;
    // Must come before the refreshes below, which would return at once while the flag is set.
    setMovingSound(false);
    const auto record = [&](bool moved, bool wasBack) {
        recorder().record(QStringLiteral("audio-move-here"),
            { { QStringLiteral("app"), stray.player.app }, { QStringLiteral("from"), stray.deviceName },
                { QStringLiteral("to"), active->name }, { QStringLiteral("moved"), flag(moved) },
                { QStringLiteral("back"), flag(wasBack) } });
    };
    if (!back) {
        refreshAudio();
        activityLog().moment(ActivityKind::sound, active->name,
            Branding::productName() + QStringLiteral(" couldn't switch back to it"), now());
        record(false, false);
        co_return;
    }

    bool moved = false;
    for (int looks = 0;; ++looks) {
        co_await clock.sleep(moveLookInterval);
        if (!self)
            co_return;
        // A device without an entry gives an empty list, which counts as the player having left
        // it.
        QFuture<QList<AudioPlayer>> playing = requests->run<QList<AudioPlayer>>(
            [machine, device = stray.device] { return SystemAudio::players(*machine, true).value(device); });
        const QList<AudioPlayer> players = co_await playing;
        if (!self)
            co_return;
        // Players are told apart by process id alone, so any sound that process still plays on the
        // old device counts as staying.
        const bool stays = std::any_of(players.cbegin(), players.cend(),
            [&](const AudioPlayer& p) { return p.pid == stray.player.pid; });
        if (!stays) {
            moved = true;
            break;
        }
        // Giving up marks the stray as unmoved; the mark goes once a reading no longer lists it as
        // a stray.
        if (looks == moveLooks) {
            m_unmoved.insert(stray.id());
            Q_EMIT unmovedChanged();
            break;
        }
    }
    refreshAudio();
    activityLog().moment(ActivityKind::sound, stray.player.app,
        moved ? QStringLiteral("sound moved from ") + stray.deviceName + QStringLiteral(" to ") + active->name
              : QStringLiteral("kept playing on ") + stray.deviceName,
        now());
    record(moved, true);
}

// Finds the display whose speakers this device is, by matching the device against both names of a
// display, the one from its identity and the one shown. No match means the sound system itself
// sets the device's volume and mute.
std::optional<DisplayRow> AppModel::monitor(const AudioDevice& device) const
{
    // Only displays whose speakers can be set take part, so that the match is among those.
    std::vector<const DisplayRow*> candidates;
    QList<QStringList> names;
    for (const DisplayRow& r : m_rows) {
        if (!r.volume || !r.isControllable())
            continue;
        // Both lists grow together, so the index found in the names is also the index of the
        // display.
        candidates.push_back(&r);
        names.push_back({ r.identity.name, r.name() });
    }
    const std::optional<qsizetype> found = matchSpeakers(device, names);
    if (!found)
        return std::nullopt;
    return *candidates[std::size_t(*found)];
}

// Lists the displays with speakers that can be set but that no current output stands for, so they
// would otherwise be reachable through no device.
std::vector<DisplayRow> AppModel::speakersWithoutOutput() const
{
    QSet<QString> standing;
    for (const AudioDevice& device : m_outputs) {
        if (const std::optional<DisplayRow> r = monitor(device))
            standing.insert(r->id());
    }
    std::vector<DisplayRow> rows;
    for (const DisplayRow& r : m_rows) {
        if (r.volume && r.isControllable() && !standing.contains(r.id()))
            rows.push_back(r);
    }
    return rows;
}

// A volume of 0 alone isn't mute: there must also be a level remembered to go back to. A display
// turned down to 0 by hand, with none remembered, isn't muted.
bool AppModel::isMuted(const DisplayRow& row) const
{
    return row.volume && *row.volume == 0 && m_settings.settings(row.id()).volumeBeforeMute.has_value();
}

void AppModel::makeActive(const AudioDevice& device)
{
    // Raised before the refresh below, so that a reading asked for earlier can't put the old
    // active device back on show.
    ++m_audioWrites;
    Platform* const platform = &m_platform;
    QFuture<bool> made = m_audioRequests->run<bool>(
        [platform, device] { return SystemAudio::makeActive(*platform, device.id, device.isOutput); });
    refreshAudio();
    startTask(this, [self = QPointer<AppModel>(this), made, device]() -> QCoro::Task<> {
        QFuture<bool> answer = made;
        const bool ok = co_await answer;
        if (!self)
            co_return;
        QString detail;
        if (!ok)
            detail = QStringLiteral("Linux didn't switch to it");
        else
            detail = device.isOutput ? QStringLiteral("now playing through it")
                                     : QStringLiteral("now recording from it");
        self->activityLog().moment(ActivityKind::sound, device.name, detail, self->now());
        self->recorder().record(QStringLiteral("audio-active"),
            { { QStringLiteral("device"), device.name }, { QStringLiteral("output"), flag(device.isOutput) },
                { QStringLiteral("ok"), flag(ok) } });
    });
}

// Returns whether the change was taken on, not whether it succeeded, as the request's answer isn't
// awaited. False means the device is no longer listed or has no volume, and then nothing was sent.
bool AppModel::setVolume(double value, const AudioDevice& device)
{
    if (const std::optional<DisplayRow> speakers = monitor(device)) {
        drag(PresetLevel::volume, value, speakers->id(), true, false);
        return true;
    }
    // Decided on the last reading, so that nothing here waits on the sound system; the row shows the
    // level asked for while the request is on its way.
    QList<AudioDevice>& devices = device.isOutput ? m_outputs : m_inputs;
    const auto found = std::find_if(
        devices.begin(), devices.end(), [&](const AudioDevice& d) { return d.id == device.id; });
    if (found == devices.end() || !found->volume)
        return false;
    ++m_audioWrites;
    Platform* const platform = &m_platform;
    m_audioRequests->run<bool>([platform, value, id = device.id, output = device.isOutput] {
        return SystemAudio::setVolume(*platform, value, id, output);
    });
    // Taken before the row is overwritten, as the activity entry needs the level the change
    // started from.
    const std::optional<double> old = found->volume;
    found->volume = value;
    Q_EMIT(device.isOutput ? outputsChanged() : inputsChanged());
    logSoundSoon(device.name, old, value);
    return true;
}

// Merges a run of changes into one entry by keeping the first "from" and replacing "to". Steps
// from 0.30 to 0.35 and on to 0.50, each within 700 ms of the last, give one entry from 0.30 to
// 0.50.
void AppModel::logSoundSoon(const QString& name, std::optional<double> from, double to)
{
    if (m_soundLog && m_soundLog->name == name) {
        m_soundLog->to = to;
    } else {
        // Another device's waiting change is written now rather than lost.
        writeSoundLog();
        m_soundLog = SoundLogEntry { name, from, to };
    }
    // Each change restarts the delay, since only the wait holding the latest number writes.
    const quint64 generation = ++m_soundLogGeneration;
    startTask(this, [self = QPointer<AppModel>(this), &clock = m_clock, generation] {
        return [](QPointer<AppModel> model, Clock& clock, quint64 generation) -> QCoro::Task<> {
            co_await clock.sleep(soundLogDelay);
            if (model && model->m_soundLogGeneration == generation)
                model->writeSoundLog();
        }(self, clock, generation);
    });
}

void AppModel::writeSoundLog()
{
    if (!m_soundLog)
        return;
    const SoundLogEntry entry = *m_soundLog;
    // Emptied before logging, so an entry is written once even if a wait and a direct call both
    // come to write it.
    m_soundLog.reset();
    activityLog().slider(ActivityKind::volume, entry.name, entry.from, entry.to, now());
}

void AppModel::toggleMute(const AudioDevice& device)
{
    if (const std::optional<DisplayRow> speakers = monitor(device)) {
        startToggleMute(speakers->id());
        return;
    }
    ++m_audioWrites;
    Platform* const platform = &m_platform;
    // The new state is the opposite of the one in the device passed in, not of a fresh reading, so
    // the caller's copy has to be current.
    m_audioRequests->run<bool>([platform, muted = !device.muted, id = device.id, output = device.isOutput] {
        return SystemAudio::setMuted(*platform, muted, id, output);
    });
    refreshAudio();
}

bool AppModel::setSystemVolume(double value, bool showHUD)
{
    const std::optional<AudioDevice> active = activeDevice(m_outputs);
    if (!active)
        return false;
    // NaN is handled first because clamp would let it through. Otherwise 1.3 becomes 1.0 and -0.2
    // becomes 0, which also picks the muted symbol below.
    const double v = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    if (!setVolume(v, *active))
        return false;
    if (showHUD && m_settings.showHUD) {
        const QString symbol
            = v == 0 ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill");
        // The parameter of the same name hides the method, so the call needs "this".
        this->showHUD(
            { active->name, symbol, v, std::nullopt, std::nullopt }, mainDisplay(), m_settings.hudSeconds);
    }
    return true;
}

// Falls back to the first screen if none is marked primary, and to 0 if there are no screens.
std::uint32_t AppModel::mainDisplay() const
{
    const std::vector<Screen> screens = m_platform.screens().screens();
    const auto primary
        = std::find_if(screens.cbegin(), screens.cend(), [](const Screen& s) { return s.isPrimary; });
    if (primary != screens.cend())
        return primary->displayNumber;
    return screens.empty() ? 0 : screens.front().displayNumber;
}

} // namespace Lumivane
