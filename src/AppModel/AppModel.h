#pragma once

#include "DisplayEngine/BuiltInDisplay.h"
#include "DisplayEngine/DisplayController.h"
#include "DisplayEngine/InputCommand.h"
#include "DisplayEngine/InputSource.h"
#include "DisplayRow.h"
#include "DisplayRowModel.h"
#include "ExtraBrightnessWindowMap.h"
#include "HUD.h"
#include "LumivaneCore/AudioDevice.h"
#include "LumivaneCore/AudioRequests.h"
#include "LumivaneCore/JSONStore.h"
#include "LumivaneCore/LumivaneSettings.h"
#include "LumivaneCore/Preset.h"
#include "LumivaneCore/PresetLevel.h"
#include "LumivaneCore/RoomLight.h"
#include "LumivaneCore/Schedule.h"
#include "LumivaneCore/StrayPlayback.h"
#include "LumivaneCore/SystemOutput.h"
#include "LumivaneCore/UpdateStatus.h"
#include "Platform/Clock.h"
#include "SettingsPane.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <chrono>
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
class AmbientLight;
struct AudioReading;
class FlightRecorder;
class LogLock;
class Notifications;
class Platform;
class SystemAudioWatcher;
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

// What room-light following is doing, as the settings show it.
struct RoomLightStatus
{
    enum class State
    {
        following,
        off,
        noSensor,
        lidClosed,
        waiting,
    };
    State state = State::off;
    // With following: the smoothed reading and the level made from it.
    qint64 lux = 0;
    double level = 0;
    // The reading's unit as the sensor names it; a sensor without a fixed scale says "vendor".
    QString unit = QStringLiteral("lux");

    QString text() const;
    friend bool operator==(const RoomLightStatus&, const RoomLightStatus&) = default;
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
    // Views change the schedules through this and then save them.
    void setSchedules(std::vector<Schedule> schedules);
    const std::optional<QDateTime>& lastRefresh() const { return m_lastRefresh; }
    // The name the settings file was kept under when this launch found it damaged and began afresh.
    const std::optional<QString>& settingsKeptAs() const { return m_settingsKeptAs; }
    // The message of a save that keeps failing; absent while every file saves.
    const std::optional<QString>& saveProblem() const { return m_saveProblem; }
    const UpdateStatus& updateStatus() const { return m_updateStatus; }
    void setUpdateStatus(const UpdateStatus& status);
    std::optional<SettingsPane> pendingPane() const { return m_pendingPane; }
    void setPendingPane(std::optional<SettingsPane> pane);

    // The controller of a display ever seen, by display key; null for one never seen.
    DisplayController* controller(const QString& key) const;
    // While true, a refresh adopts no readings.
    bool restoringAfterWake() const { return m_wakeRestores > 0; }

    // Lists the displays, gives each a controller, measures and reads them and publishes the rows. A
    // refresh asked for while one runs is run once after it, with the newest arguments; every caller
    // returns when a refresh that started after its call has ended, so no step of a refresh may await
    // another.
    QCoro::Task<> refresh(bool reconnect, bool adoptReadings);
    // The same, but joins a run under way with the same arguments instead of queueing another: for a view
    // that opens and wants the displays as they are, such as the walkthrough that the first launch opens
    // while its own refresh runs.
    QCoro::Task<> refreshOrJoin(bool reconnect, bool adoptReadings);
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
    // The same flip as a task of its own, for callers that do not wait for it.
    void startToggleMute(const QString& key);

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
    // True when the file was written.
    bool saveSettings();
    void savePresets();
    // Both also tell the schedule runner; true when the file was written.
    bool saveSchedules();
    bool addSchedule(Schedule schedule);
    // How long the way out waits for levels still on their way to the displays.
    static constexpr std::chrono::milliseconds quitWait { 3000 };
    // On the way out, as at a logout: the newest asked level of every display and level is saved, whether
    // or not its write lands. The displays' buses stop reading, and the writes of those levels go out, all
    // displays side by side, waited for at most `bound`; a display that did not get one of them by then is
    // marked for the next launch to put its levels back. The settings save and the activity entry that
    // wait for a pause are written now. The buses take reads again afterwards, since the process may go
    // on.
    void finishPendingWrites(std::chrono::milliseconds bound = quitWait);
    // The end of the process: as finishPendingWrites(), within the same bound when nothing new was asked
    // since a call to it, but no write starts once the bound has passed on the model's clock; then every
    // display's session is closed (a transaction on the wire finishes, nothing queued goes out) before the
    // marks are decided from what reached the displays. No display is read or set afterwards.
    void leave(std::chrono::milliseconds bound = quitWait);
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

    // Room light.
    const RoomLightStatus& roomLightStatus() const { return m_roomLightStatus; }
    bool roomLightActive() const { return m_roomLightStatus.state == RoomLightStatus::State::following; }
    // Computed on first use and kept.
    bool hasLightSensor();
    // The display follows the room's light.
    bool roomLightEligible(const DisplayRow& row) const;
    void setRoomLight(bool on);
    // (Re)starts or stops following by the settings.
    void startRoomLight();
    void forgetRoomLightChanges();
    // Some display keeps an offset of its own from the room level.
    bool roomLightHasChanges() const;
    // The level the last tick that read the sensor computed.
    std::optional<double> roomLevel() const { return m_roomLevel; }

    // Extra brightness.
    bool isXDR(const DisplayRow& row) const;
    // Applies or removes the gain and the window on every display, or on `only`; without force an
    // unchanged gain is not written again.
    void applyExtraBrightness(bool force, std::optional<std::uint32_t> only, bool record);
    void setExtraBrightness(bool on, const QString& key);
    void setExtraAmount(double amount, const QString& key, bool showHUD);
    // The gain last applied to each display, by display number.
    const std::map<std::uint32_t, double>& extraApplied() const { return m_extraApplied; }
    // The extra-brightness windows the views keep on screen.
    const ExtraBrightnessWindowMap& extraWindows() const { return m_extraWindows; }

    // Presets. Displays are written in the order of the rows, one after another; what had to be left out
    // is reported on the diagnostics log, the activity log and the on-screen display.
    QCoro::Task<> apply(Preset preset, bool showHUD);
    // The name shown for a display key, connected or not.
    QString displayName(const QString& key) const;
    // The levels of every connected display in a preset's shape; the first row of a key wins.
    std::map<QString, PresetValues> levelsNow() const;
    struct LevelsSnapshot
    {
        std::map<QString, PresetValues> values;
        std::optional<double> systemVolume;
    };
    // What a new preset starts from: what can be set again on each display, and the output's volume.
    LevelsSnapshot currentLevels() const;
    void savePreset(Preset preset);
    // Takes the schedules that fire the preset with it.
    void deletePreset(QUuid id);
    // Exchanges the preset with the one `offset` places away, when there is one.
    void movePreset(QUuid id, int offset);

    // Inputs.
    struct InputState
    {
        QList<InputSource> choices;
        // In the command's code space; absent when the display did not tell.
        std::optional<std::uint16_t> current;
        // The choices are the monitor's own list, not the command's usual inputs.
        bool listed = false;
        InputCommand command = InputCommand::standard;

        friend bool operator==(const InputState&, const InputState&) = default;
    };
    const std::map<QString, InputState>& inputStates() const { return m_inputStates; }
    bool canSwitchInput(const DisplayRow& row) const;
    InputCommand inputCommand(const DisplayRow& row) const;
    // The monitor's list is read once and kept in its settings; askAgain reads it again.
    QCoro::Task<> loadInputs(QString key, bool askAgain);
    // The code is in the display's command code space, as the choices give it.
    QCoro::Task<> switchInput(std::uint16_t code, QString key);
    // Absent: the command chosen by the display's maker.
    QCoro::Task<> setInputCommand(std::optional<InputCommand> command, QString key);
    void setShowInputInMenu(bool show, const QString& key);

    // Sound.
    const QList<AudioDevice>& outputs() const { return m_outputs; }
    const QList<AudioDevice>& inputs() const { return m_inputs; }
    const std::optional<SystemOutput>& systemOutput() const { return m_systemOutput; }
    // Playback left on an output other than the current one, reported once the output has stayed the
    // same for 2 s.
    const QList<StrayPlayback>& strays() const { return m_strays; }
    // The strays a move left where they were, by id.
    const QSet<QString>& unmoved() const { return m_unmoved; }
    // The output switch of a move is under way.
    bool movingSound() const { return m_movingSound; }
    // Re-reads the devices and strays away from the main thread and publishes what changed; until the
    // answer comes the last reading stays. Ends once a reading taken after the call is published.
    QCoro::Task<> refreshAudio();
    // Brings the stray's playback over to the current output and watches whether it followed.
    QCoro::Task<> moveHere(StrayPlayback stray);
    // The rows with speakers that no output device stands for.
    std::vector<DisplayRow> speakersWithoutOutput() const;
    // The display's speakers count as muted: volume 0 with a volume to give back.
    bool isMuted(const DisplayRow& row) const;
    void makeActive(const AudioDevice& device);
    void toggleMute(const AudioDevice& device);
    // The display whose speakers the device is; a display's speakers are set through the display.
    std::optional<DisplayRow> monitor(const AudioDevice& device) const;
    // Sets a device's volume; false when it could not be set.
    bool setVolume(double value, const AudioDevice& device);
    // The volume of the current output, clamped to 0...1; false when nothing was set.
    bool setSystemVolume(double value, bool showHUD);

    // After wake: waits the configured delay, rechecks the displays and puts the saved levels back.
    QCoro::Task<> restoreAfterWake();
    // Applies the software-dimming factor of every display dimmed in software again.
    QCoro::Task<> reapplySoftwareDimming();

Q_SIGNALS:
    void rowsChanged();
    void settingsChanged();
    void presetsChanged();
    void schedulesChanged();
    void lastRefreshChanged();
    void saveProblemChanged();
    void updateStatusChanged();
    void pendingPaneChanged();
    void inputStatesChanged();
    void outputsChanged();
    void inputsChanged();
    void systemOutputChanged();
    void straysChanged();
    void unmovedChanged();
    void movingSoundChanged();
    void roomLightStatusChanged();
    void extraWindowsChanged();
    // A refresh run ended; runs are counted from 1.
    void refreshRunFinished(quint64 run);
    // A display's level started or ended draining (drainingLevels()).
    void drainingLevelsChanged();

private:
    struct RefreshArguments
    {
        bool reconnect = false;
        bool adoptReadings = false;

        friend bool operator==(const RefreshArguments&, const RefreshArguments&) = default;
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
    QFuture<void> nextRunEnded();
    QCoro::Task<> refreshOnce(RefreshArguments arguments);
    // Measures and reads one display; `again` is the second look at one that gave nothing usable.
    QCoro::Task<Measurement> measure(QPointer<DisplayController> controller, bool again = false);
    void logChanges(const std::map<QString, DisplayRow>& before, const std::vector<DisplayRow>& after);
    void observeOutsideChanges();
    QCoro::Task<> restoreReplugged(std::set<QString> appeared);
    QCoro::Task<bool> putBack(DisplayRow row);
    // Writes the levels the last run saved on its way out without their reaching the display.
    QCoro::Task<> putBackUnwritten();
    // Dims a display that takes software dimming to its saved level; the factor applied, or nothing when
    // it is not dimmed in software or its tables were refused.
    std::optional<double> resumeSoftwareDimming(const DisplayRow& row);
    // Puts one saved level back in its turn in the level's queue. Nothing when a newer level the user
    // asked for is on its way, else whether the monitor holds the saved level now.
    QCoro::Task<std::optional<bool>> restoreLevel(PresetLevel level, QString key);
    // A display whose write failed is measured again once, so that its card shows what it answers now.
    void recheckAfterFailedWrite(const QString& key);
    QCoro::Task<> recheckDisplay(QString key);
    void seedStarterPresetsIfNeeded();
    void growStarterPresets();

    // Levels.
    QCoro::Task<> drain(QString levelKey, PresetLevel level, QString key);
    QCoro::Task<> syncOthers(double value, QString excluded);
    QCoro::Task<> setLevel(PresetLevel level, double value, QString key, bool showHUD);
    // A level asked for now is newer than the dragged values still waiting to be written: they are dropped,
    // and a quit keeps this one.
    void supersedeQueued(PresetLevel level, const QString& key, double value);
    // What a row shows once a level's write landed: while a newer one is on its way, the level last asked
    // for, as the slider shows it (nothing when that is not known: the row stays as it is); else the
    // level landed.
    std::optional<double> shownOnLanding(const QString& levelKey, double landed);
    // After the newest write of a level failed: the level that landed last, when the row showed a newer
    // one asked for in its place.
    std::optional<double> landedUnderUnwritten(const QString& levelKey);
    // The controller unmutes before it raises a muted volume; the saved mute follows. True when it
    // changed.
    bool noteVolumeWritten(const QString& key, const DisplayController& controller);
    // Marks one level of one display as being written while it lives.
    class WriteInFlight
    {
    public:
        WriteInFlight(AppModel& model, QString levelKey);
        ~WriteInFlight();
        WriteInFlight(const WriteInFlight&) = delete;
        WriteInFlight& operator=(const WriteInFlight&) = delete;

    private:
        const QPointer<AppModel> m_model;
        const QString m_levelKey;
    };
    QCoro::Task<> brightnessChangedElsewhere(std::uint32_t displayID, double level);
    void saveSettingsSoon();
    void showProblemHUD(const DisplayRow& row);
    void showHUD(const HUDReading& reading, std::uint32_t displayID, double seconds);
    // Room light.
    // What one look at the sensor found: the lid first, the light only with the lid open.
    struct SensorLook
    {
        bool lidClosed = false;
        std::optional<double> lux;
    };
    // Off the main thread: the lid and the sensor may block on their services.
    static SensorLook lookAtSensor(std::shared_ptr<AmbientLight> ambient);
    QCoro::Task<> roomLightTick(double seconds);
    void setRoomStatus(const RoomLightStatus& status);
    bool roomLightFollowing() const { return roomLightActive(); }

    // Sound.
    void showAudio(const AudioReading& reading);
    QList<StrayPlayback> currentStrays(const AudioReading& reading);
    void setMovingSound(bool moving);
    void logSoundSoon(const QString& name, std::optional<double> from, double to);
    void writeSoundLog();
    std::uint32_t mainDisplay() const;

    // Saving.
    // Puts levels by level key into the settings; true when that changed them.
    bool keepLevels(const std::map<QString, double>& levels);
    // The levels asked for on the way out and when their writes must have begun.
    struct WayOut
    {
        std::map<QString, double> asked;
        Clock::Duration writesUntil {};
    };
    void goOut(std::chrono::milliseconds bound, bool closing);
    // Every controller the model holds, those handed to deleteLater() too.
    std::vector<DisplayController*> allControllers() const;
    // Sets the put-back mark of every display that does not hold one of the levels asked on the way
    // out, and takes off the marks this way out set where they all landed; true when that changed them.
    bool markLevelsNotWritten();
    // Runs the write (which throws FileError) and turns a failure into the save problem; true when it wrote.
    bool save(const QString& name, const std::function<void()>& write);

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
    std::optional<QString> m_settingsKeptAs;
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

    // When each display's levels were last asked for or changed, counted in level changes: a refresh keeps
    // the levels of a display changed after it began, since its readings may be older.
    std::map<QString, quint64> m_levelChangedAt;
    quint64 m_levelChanges = 0;
    std::map<QString, PendingLevel> m_pendingLevels;
    std::set<QString> m_drainingLevels;
    std::map<QString, double> m_requestedLevels;
    // Writes on their way per level key, from every setter.
    std::map<QString, int> m_writesInFlight;
    // Per level key, the level that landed last while the row shows a newer one asked for.
    std::map<QString, double> m_landedUnderAsked;
    // Displays being measured again after a failed write.
    std::set<QString> m_failedWriteRechecks;
    // The way out under way, and the displays whose put-back mark it set.
    std::optional<WayOut> m_wayOut;
    std::set<QString> m_markedOnWayOut;
    // Counted up to cancel the waiting debounced save and the waiting sync after an outside change.
    quint64 m_saveGeneration = 0;
    bool m_saveWaiting = false;
    quint64 m_elsewhereGeneration = 0;
    std::optional<bool> m_hasLightSensor;
    // Shared with the sensor reads that run off the main thread, which may outlive the model.
    std::shared_ptr<AmbientLight> m_ambientLight;
    RoomLightStatus m_roomLightStatus;
    RoomLight::Smoother m_roomSmoother;
    // Counted up to stop the running ticker.
    quint64 m_roomLightGeneration = 0;

    std::map<std::uint32_t, double> m_extraApplied;
    ExtraBrightnessWindowMap m_extraWindows;
    quint64 m_extraRecordGeneration = 0;

    // Restores after wake under way; each ends only its own.
    int m_wakeRestores = 0;
    // The level room-light following last computed; absent until it runs.
    std::optional<double> m_roomLevel;

    std::map<QString, InputState> m_inputStates;

    QList<AudioDevice> m_outputs;
    QList<AudioDevice> m_inputs;
    std::optional<SystemOutput> m_systemOutput;
    // A device volume change waiting to be written to the activity log, and the count that cancels the
    // waiting write.
    struct SoundLogEntry
    {
        QString name;
        std::optional<double> from;
        double to = 0;
    };
    std::optional<SoundLogEntry> m_soundLog;
    QList<StrayPlayback> m_strays;
    QSet<QString> m_unmoved;
    QSet<QString> m_recordedStrays;
    bool m_movingSound = false;
    std::optional<quint32> m_lastOutput;
    // When the active output last changed; absent is the distant past.
    std::optional<QDateTime> m_outputChangedAt;
    // Counted up to cancel the waiting re-check while the output settles.
    quint64 m_settleGeneration = 0;
    // Every request to the sound system goes through it, off the main thread; shared with the moves
    // under way, which may outlive the model.
    const std::shared_ptr<AudioRequests> m_audioRequests = std::make_shared<AudioRequests>();
    // Counts the changes asked of the sound system: a reading asked for before one is not shown. The
    // readings asked for, and the last one shown.
    quint64 m_audioWrites = 0;
    quint64 m_audioReadsAsked = 0;
    quint64 m_audioReadShown = 0;
    std::unique_ptr<SystemAudioWatcher> m_audioWatcher;
    quint64 m_soundLogGeneration = 0;

    // Refresh runs: the arguments of the one waiting to run, and how many have started and ended.
    std::optional<RefreshArguments> m_queuedRefresh;
    // The arguments of the run under way.
    std::optional<RefreshArguments> m_runningRefresh;
    bool m_refreshing = false;
    quint64 m_refreshRunsStarted = 0;
    quint64 m_refreshRunsFinished = 0;
    // Finished when the next run ends; what refresh() waits on. (A promise rather than the signal: two
    // runs ending before a waiter resumes would hand a signal wait its second, queued call after it is
    // gone.)
    std::optional<QPromise<void>> m_runEnded;
};

} // namespace Lumivane
