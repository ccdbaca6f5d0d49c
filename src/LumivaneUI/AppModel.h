#pragma once

#include "DisplayEngine/BuiltInDisplay.h"
#include "DisplayEngine/DisplayController.h"
#include "DisplayRow.h"
#include "DisplayRowModel.h"
#include "HUD.h"
#include "LumivaneCore/JSONStore.h"
#include "LumivaneCore/LumivaneSettings.h"
#include "LumivaneCore/Preset.h"
#include "LumivaneCore/PresetLevel.h"
#include "LumivaneCore/Schedule.h"
#include "LumivaneCore/UpdateStatus.h"
#include "Platform/Clock.h"
#include "SettingsPane.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace Lumivane {

class ActivityLog;
class FlightRecorder;
class LogLock;
class Notifications;
class Platform;
struct OnlineDisplay;

// The process-wide services the model reports to; each one left out is the process's shared one, and
// without an on-screen display nothing is shown.
struct AppModelServices
{
    HUD* hud = nullptr;
    FlightRecorder* recorder = nullptr;
    ActivityLog* activityLog = nullptr;
    LogLock* logLock = nullptr;
    Notifications* notifications = nullptr;
};

// The one hub between the views and the engines: the display rows, one controller per display ever
// seen, the settings, presets and schedules with their files, and the bookkeeping of level changes.
//
// Lives on the main thread; every operation runs there and suspends only while it awaits a controller,
// a sleep or another refresh. Tasks it starts hold it weakly and end quietly when it is gone.
class AppModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Lumivane::DisplayRowModel* rows READ rowModel CONSTANT)
    Q_PROPERTY(QVariant lastRefresh READ lastRefreshValue NOTIFY lastRefreshChanged)
    Q_PROPERTY(QString saveProblem READ saveProblemText NOTIFY saveProblemChanged)

public:
    using Services = AppModelServices;

    // A value waiting in the level queue with the flags it was put with.
    struct PendingLevel
    {
        double value = 0;
        bool sync = false;
        bool showHUD = false;

        friend bool operator==(const PendingLevel&, const PendingLevel&) = default;
    };

    // Loads the three files (a missing one gives its default, a broken one is moved aside); lists no
    // display and writes no file.
    AppModel(Platform& platform, Clock& clock, Services services = {}, QObject* parent = nullptr);
    ~AppModel() override;

    // Published state.
    const std::vector<DisplayRow>& rows() const { return m_rows; }
    DisplayRowModel* rowModel() { return &m_rowModel; }
    const LumivaneSettings& settings() const { return m_settings; }
    // Views change the settings through this and then save them.
    void setSettings(LumivaneSettings settings);
    const std::vector<Preset>& presets() const { return m_presets; }
    void setPresets(std::vector<Preset> presets);
    const std::vector<Schedule>& schedules() const { return m_schedules; }
    const std::optional<QDateTime>& lastRefresh() const { return m_lastRefresh; }
    // The message of a save that keeps failing; absent while every file saves.
    const std::optional<QString>& saveProblem() const { return m_saveProblem; }
    const UpdateStatus& updateStatus() const { return m_updateStatus; }
    void setUpdateStatus(const UpdateStatus& status);
    std::optional<SettingsPane> pendingPane() const { return m_pendingPane; }
    void setPendingPane(std::optional<SettingsPane> pane);

    // The controller of a display ever seen, by display key; null for one never seen.
    DisplayController* controller(const QString& key) const;
    // While true, a refresh adopts no readings.
    bool restoringAfterWake() const { return m_restoringAfterWake; }

    // Lists the displays, gives each a controller, measures and reads them and publishes the rows. A
    // refresh asked for while one runs is run once after it, with the newest arguments; every caller
    // returns when a refresh that started after its call has ended, so no step of a refresh may await
    // another.
    QCoro::Task<> refresh(bool reconnect, bool adoptReadings);
    // Measures every display again, moving controllers to the links found now; one retry after 4 s when a
    // display stays unreachable.
    QCoro::Task<> recheck(bool adoptReadings);

    // Level changes. A write the display did not take changes nothing and, with showHUD, says so on the
    // on-screen display.
    QCoro::Task<> setBrightness(double value, QString key, bool showHUD, bool sync, bool byRoom);
    QCoro::Task<> setContrast(double value, QString key, bool showHUD);
    QCoro::Task<> setVolume(double value, QString key, bool showHUD);
    void setSoftwareDimming(bool on, const QString& key);
    QCoro::Task<> toggleMute(QString key);

    // The level queue: one write in flight per display and level; values put meanwhile collapse to the
    // newest, written next with its own flags.
    void drag(PresetLevel level, double value, const QString& key, bool sync, bool showHUD);
    // A key press: the step counts from the value last asked for, else the row's level, else 0.5.
    void step(PresetLevel level, double delta, const QString& key);
    const std::map<QString, PendingLevel>& pendingLevels() const { return m_pendingLevels; }
    const std::map<QString, double>& requestedLevels() const { return m_requestedLevels; }
    const std::set<QString>& drainingLevels() const { return m_drainingLevels; }

    // The rows the brightness keys act on, by the key-target setting. The pointer is in the desktop's
    // coordinates (Screens).
    std::vector<DisplayRow> targetRows(std::optional<QPoint> pointerLocation) const;

    // Saving. A failure is recorded and shown in saveProblem() until that file saves again.
    void saveSettings();
    void savePresets();
    void saveSchedules();
    void addSchedule(Schedule schedule);
    // Pushes the log settings into the lock and the log; a changed retention sweeps the log off the main
    // thread.
    static void applyLog(
        const LumivaneSettings& settings, LogLock& lock, ActivityLog& log, const QDateTime& now);

    // Saved displays that are not connected, ordered by name (else key) in code-point order.
    std::vector<std::pair<QString, DisplaySettings>> rememberedDisplays() const;
    void forgetDisplay(const QString& key);
    bool hasHDMIBridge();
    void setHasHDMIBridge(bool hasBridge) { m_hasHDMIBridge = hasBridge; }
    QCoro::Task<> setControlHDMIBridge(bool on);

Q_SIGNALS:
    void rowsChanged();
    void settingsChanged();
    void presetsChanged();
    void schedulesChanged();
    void lastRefreshChanged();
    void saveProblemChanged();
    void updateStatusChanged();
    void pendingPaneChanged();
    // A refresh run ended; runs are counted from 1.
    void refreshRunFinished(quint64 run);

private:
    struct RefreshArguments
    {
        bool reconnect = false;
        bool adoptReadings = false;
    };
    struct Measurement;

    QVariant lastRefreshValue() const { return m_lastRefresh ? QVariant(*m_lastRefresh) : QVariant(); }
    QString saveProblemText() const { return m_saveProblem.value_or(QString()); }

    FlightRecorder& recorder() const;
    ActivityLog& activityLog() const;
    LogLock& logLock() const;
    Notifications& notifications() const;
    DisplayController::Facilities facilities();

    // Published rows.
    void publishRows(std::vector<DisplayRow> rows);
    // The first row with the key; nothing when none.
    std::optional<DisplayRow> row(const QString& key) const;
    // Edits the first row with the key in place and publishes; false when there is none.
    bool updateRow(const QString& key, const std::function<void(DisplayRow&)>& edit);
    void updateDisplaySettings(const QString& key, const std::function<void(DisplaySettings&)>& edit);
    QDateTime now() const { return m_clock.wallTime(); }

    // Refresh.
    QCoro::Task<> runRefreshes();
    QCoro::Task<> refreshOnce(RefreshArguments arguments);
    QCoro::Task<Measurement> measure(QPointer<DisplayController> controller);
    void logChanges(const std::map<QString, DisplayRow>& before, const std::vector<DisplayRow>& after);
    void observeOutsideChanges();
    QCoro::Task<> restoreReplugged(std::map<QString, DisplayRow> before);
    QCoro::Task<bool> putBack(DisplayRow row);
    void seedStarterPresetsIfNeeded();
    void growStarterPresets();

    // Levels.
    QCoro::Task<> drain(QString levelKey, PresetLevel level, QString key);
    QCoro::Task<> syncOthers(double value, QString excluded);
    QCoro::Task<> setLevel(PresetLevel level, double value, QString key, bool showHUD);
    QCoro::Task<> brightnessChangedElsewhere(std::uint32_t displayID, double level);
    void saveSettingsSoon();
    void showProblemHUD(const DisplayRow& row);
    void showHUD(const HUDReading& reading, std::uint32_t displayID, double seconds);
    // Seams for room-light following, built on top of this class.
    bool roomLightActive() const { return false; }
    bool roomLightFollowing() const { return false; }
    bool roomLightEligible(const DisplayRow&) const { return false; }

    // Saving.
    // Runs the write (which throws FileError) and turns a failure into the save problem.
    void save(const QString& name, const std::function<void()>& write);

    Platform& m_platform;
    Clock& m_clock;
    const Services m_services;
    const BuiltInDisplay m_builtIn;

    std::vector<DisplayRow> m_rows;
    DisplayRowModel m_rowModel;
    LumivaneSettings m_settings;
    std::vector<Preset> m_presets;
    std::vector<Schedule> m_schedules;
    std::optional<QDateTime> m_lastRefresh;
    std::optional<QString> m_saveProblem;
    UpdateStatus m_updateStatus;
    std::optional<SettingsPane> m_pendingPane;

    std::map<QString, std::unique_ptr<DisplayController>> m_controllers;
    std::optional<bool> m_hasHDMIBridge;
    bool m_retryPending = false;
    const JSONStore<LumivaneSettings> m_settingsStore;
    const JSONStore<std::vector<Preset>> m_presetStore;
    const JSONStore<std::vector<Schedule>> m_scheduleStore;
    // The messages of files whose last save failed, the newest failure last.
    std::vector<std::pair<QString, QString>> m_saveFailures;

    std::map<QString, Clock::Duration> m_levelChangedAt;
    std::map<QString, PendingLevel> m_pendingLevels;
    std::set<QString> m_drainingLevels;
    std::map<QString, double> m_requestedLevels;
    // Counted up to cancel the waiting debounced save and the waiting sync after an outside change.
    quint64 m_saveGeneration = 0;
    quint64 m_elsewhereGeneration = 0;
    bool m_restoringAfterWake = false;
    // The level room-light following last computed; absent until it runs.
    std::optional<double> m_roomLevel;

    // Refresh runs: the arguments of the one waiting to run, and how many have started and ended.
    std::optional<RefreshArguments> m_queuedRefresh;
    bool m_refreshing = false;
    quint64 m_refreshRunsStarted = 0;
    quint64 m_refreshRunsFinished = 0;
};

} // namespace Lumivane
