/*
 * Holds the model's published state and reports changes to it. The constructor fills settings,
 * presets and schedules from their stores, then starts the first sound reading and a watcher that
 * asks for more. The setters shown compare first and signal only a real change, and row edits pass
 * through the row model before rowsChanged() goes out. Nothing here saves a file: a changed
 * setting stays in memory until a save is asked for. Tasks started here hold the model through a
 * QPointer, since it may be gone when they resume.
 */
#include "AppModel.h"

#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/LogLock.h"
#include "LumivaneCore/LumivanePaths.h"
#include "LumivaneCore/Notifications.h"
#include "LumivaneCore/SystemAudioWatcher.h"
#include "Platform/Platform.h"
#include "Platform/StartTask.h"

#include <chrono>

namespace Lumivane {

AppModel::AppModel(Platform& platform, Clock& clock, Services services, QObject* parent)
    : QObject(parent)
    , m_platform(platform)
    , m_clock(clock)
    , m_services(services)
    , m_builtIn(platform.backlight())
    , m_settingsStore(
          LumivanePaths::settings(), [] { return LumivaneSettings(); }, recorder(), clock)
    , m_presetStore(
          LumivanePaths::presets(), [] { return std::vector<Preset>(); }, recorder(), clock)
    , m_scheduleStore(
          LumivanePaths::schedules(), [] { return std::vector<Schedule>(); }, recorder(), clock)
{
    // Each file on its own: a broken one is moved aside by its store and the others still load.
    auto loaded = m_settingsStore.loadKeeping();
    m_settings = std::move(loaded.value);
    m_settingsKeptAs = std::move(loaded.keptAs);
    // Settings that were there but damaged are no first run: the walkthrough is not shown again.
    if (m_settingsKeptAs)
        m_settings.hasSeenWelcome = true;
    // Needs the loaded settings, so it comes after the settings store has been read.
    applyLog(m_settings, logLock(), activityLog(), now());
    m_presets = m_presetStore.load();
    m_schedules = m_scheduleStore.load();

    refreshAudio();
    // The watcher calls back on this thread; the refresh runs as a task of its own.
    m_audioWatcher = std::make_unique<SystemAudioWatcher>(platform, [this] {
        startTask(this, [self = QPointer<AppModel>(this)]() -> QCoro::Task<> {
            if (self)
                self->refreshAudio();
            // Makes the lambda a coroutine, as its Task return type demands; the refresh is
            // started, not awaited.
            co_return;
        });
    });
    if (qEnvironmentVariable("LUMIVANE_SOUND_TEST_MOVE") == QLatin1String("1")) {
        startTask(this, [self = QPointer<AppModel>(this), &clock]() -> QCoro::Task<> {
            using namespace std::chrono_literals;
            co_await clock.sleep(6s);
            // The model may have been destroyed during the sleep, so the pointer is tested again
            // before use.
            if (self && !self->strays().isEmpty())
                co_await self->moveHere(self->strays().front());
        });
    }
}

AppModel::~AppModel()
{
    // Moves under way share the sound queue: nothing of it may reach the platform once the model is gone.
    m_audioRequests->close();
    // Controllers handed to deleteLater() share the registration; no notice may reach a model that is gone.
    m_builtIn.observeChanges({}, {});
}

// Runs already in the constructor's initializer list, for the stores. That works because
// m_services is declared before them; moving it below them in the class would read it
// uninitialised.
FlightRecorder& AppModel::recorder() const
{
    return m_services.recorder ? *m_services.recorder : FlightRecorder::shared();
}

ActivityLog& AppModel::activityLog() const
{
    return m_services.activityLog ? *m_services.activityLog : ActivityLog::shared();
}

LogLock& AppModel::logLock() const
{
    return m_services.logLock ? *m_services.logLock : LogLock::shared();
}

Notifications& AppModel::notifications() const
{
    return m_services.notifications ? *m_services.notifications : Notifications::shared();
}

DisplayController::Facilities AppModel::facilities()
{
    return { m_clock, m_platform.avServices(), m_platform.displayList(), m_builtIn };
}

void AppModel::setSettings(LumivaneSettings settings)
{
    // Equal settings end here, so a listener that sets the same value again from settingsChanged()
    // cannot loop.
    if (settings == m_settings)
        return;
    m_settings = std::move(settings);
    Q_EMIT settingsChanged();
}

void AppModel::setPresets(std::vector<Preset> presets)
{
    if (presets == m_presets)
        return;
    m_presets = std::move(presets);
    Q_EMIT presetsChanged();
}

void AppModel::setUpdateStatus(const UpdateStatus& status)
{
    if (status == m_updateStatus)
        return;
    m_updateStatus = status;
    Q_EMIT updateStatusChanged();
}

void AppModel::setPendingPane(std::optional<SettingsPane> pane)
{
    if (pane == m_pendingPane)
        return;
    m_pendingPane = pane;
    Q_EMIT pendingPaneChanged();
}

// The map keeps ownership; callers must not delete the result.
DisplayController* AppModel::controller(const QString& key) const
{
    const auto found = m_controllers.find(key);
    return found == m_controllers.end() ? nullptr : found->second.get();
}

void AppModel::publishRows(std::vector<DisplayRow> rows)
{
    // Both the list and the row model are replaced before the signal, so its listeners find them
    // in agreement.
    m_rows = std::move(rows);
    m_rowModel.setRows(m_rows);
    Q_EMIT rowsChanged();
}

// Gives a copy, which stays valid when the rows are replaced later.
std::optional<DisplayRow> AppModel::row(const QString& key) const
{
    for (const DisplayRow& candidate : m_rows) {
        if (candidate.id() == key)
            return candidate;
    }
    return std::nullopt;
}

bool AppModel::updateRow(const QString& key, const std::function<void(DisplayRow&)>& edit)
{
    for (DisplayRow& candidate : m_rows) {
        if (candidate.id() == key) {
            // The edit works on a copy so that the result can be compared: setting a level of 0.5
            // to 0.5 publishes nothing, yet the method still returns true because the row exists.
            DisplayRow changed = candidate;
            edit(changed);
            if (changed != candidate) {
                candidate = std::move(changed);
                m_rowModel.setRows(m_rows);
                Q_EMIT rowsChanged();
            }
            // Leaves the loop at once: a listener of rowsChanged() may have replaced m_rows, and
            // the loop's iterators with it.
            return true;
        }
    }
    return false;
}

void AppModel::updateDisplaySettings(const QString& key, const std::function<void(DisplaySettings&)>& edit)
{
    // Editing a copy leaves m_settings as the old value for setSettings() to compare with; an edit
    // made in place would look unchanged and send no signal.
    LumivaneSettings changed = m_settings;
    changed.update(key, edit);
    setSettings(std::move(changed));
}

void AppModel::showHUD(const HUDReading& reading, std::uint32_t displayID, double seconds)
{
    if (m_services.hud)
        m_services.hud->show(reading, displayID, seconds);
}

} // namespace Lumivane
