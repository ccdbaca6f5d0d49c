#pragma once

#include "AppCommand.h"
#include "AppModel/SettingsPane.h"
#include "LaunchOptions.h"
#include "LumivaneCore/Preset.h"
#include "LumivaneCore/WelcomePage.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Lumivane {

class ActivityLog;
class ActivityTimers;
class AppModel;
class AppModelKeyRouting;
class AppModelScheduleHost;
class Clock;
class DarkMode;
class DarkModeShortcut;
class DisplayCheck;
class FlightRecorder;
class HUD;
class KeyRouting;
class LogLock;
class Notifications;
class Platform;
class Scheduler;
class ScreenChangeWatcher;
class TimeEvents;

// The application's delegate: owns the model and everything that runs for as long as the application
// does, runs the launch, opens windows through its hooks, and quits. Main thread.
class AppDelegate final : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        FlightRecorder& recorder;
        ActivityLog& activity;
        Notifications& notifications;
        // Follows the session's sleep and lock events once launched; none leaves it alone.
        LogLock* logLock = nullptr;
        HUD* hud = nullptr;
        // The operating system's name and version, for "launched".
        QString systemVersion;
        // Where "--login-item" prints its line.
        std::function<void(const QString&)> print;
        // Changes of time for the schedules; none: the schedules see only wakes.
        TimeEvents* timeEvents = nullptr;
    };

    // What the launch hands to the windows, the desktop and model work that lives elsewhere. An unset
    // hook does nothing.
    struct Hooks
    {
        // The Settings window on a pane, or as it is when none.
        std::function<void(std::optional<SettingsPane>)> openSettings;
        std::function<void(std::optional<WelcomePage>)> openWelcome;
        // "--open-menu": the menu's content in a free-standing panel.
        std::function<void()> showMenuForReview;
        // Whether the application shows in the taskbar.
        std::function<void(bool)> dockPresence;
        // The appearance in the settings (or the one fixed by "--appearance").
        std::function<void()> applyAppearance;
        std::function<void()> reportProblem;
        std::function<void()> openWebsite;
        std::function<void()> revealSupportFolder;
        std::function<void()> toggleDarkMode;
        // What "Check Displays Again" from the tray's menu or a window's key found, in words: no view of
        // it may be open.
        std::function<void(const QString&)> displayCheckFound;
        // The desktop's appearance was flipped from here; a desktop that announces nothing (the
        // simulated one) is read again through this.
        std::function<void()> desktopAppearanceToggled;
        // Model work: after the first look at the displays (room light, extra brightness); on wake
        // (restore, then re-apply); after a screen change or a wake (re-apply software dimming and
        // extra brightness); a schedule's preset.
        std::function<QCoro::Task<>()> afterFirstRefresh;
        std::function<QCoro::Task<>()> restoreAfterWake;
        std::function<QCoro::Task<>()> reapplySoftwareDimming;
        std::function<void(bool force)> applyExtraBrightness;
        std::function<QCoro::Task<>(Preset preset, bool showHUD)> applyPreset;
    };

    enum class Outcome
    {
        // Launched; the application stays up.
        running,
        // A switch that does one thing did it; quit now (terminate() has not run yet).
        quit,
    };

    static constexpr auto openSettingsDelay = std::chrono::milliseconds(600);
    static constexpr auto openMenuDelay = std::chrono::milliseconds(900);
    static constexpr auto accessibilityPoll = std::chrono::seconds(3);

    // Makes the model, which loads its files.
    AppDelegate(Platform& platform, Clock& clock, QStringList arguments, Services services,
        QObject* parent = nullptr);
    ~AppDelegate() override;

    AppModel& model() { return *m_model; }
    const LaunchOptions& options() const { return m_options; }
    Hooks& hooks() { return m_hooks; }
    KeyRouting* keyRouting() const { return m_keyRouting.get(); }
    DarkModeShortcut* darkModeShortcut() const { return m_darkModeShortcut.get(); }
    DarkMode* darkMode() const { return m_darkMode.get(); }
    Scheduler* scheduler() const { return m_scheduler.get(); }
    ScreenChangeWatcher* screenChangeWatcher() const { return m_screenWatcher.get(); }

    // The launch sequence, once.
    Outcome launch();
    // What quitting does, once, whichever way the application quits: the asked levels written within
    // their bound and the displays' buses let go, the gamma put back (not while an update test feed is
    // set), the open activity stretch written, "terminated" recorded.
    void terminate();
    bool terminated() const { return m_terminated; }
    // A logout through the desktop's session manager: the levels asked for are written and saved as
    // on quitting, within the same bound. The logout is neither held up longer nor cancelled, and the
    // application goes on should something else cancel it.
    void sessionEnding();
    // How long quitting and a logout wait for the levels still on their way. A test on a loaded machine
    // makes it a bound against a hang only.
    void setLevelsWait(std::chrono::milliseconds wait) { m_levelsWait = wait; }

    // Whether a window's place is remembered, by the window's name, from the settings as they are now.
    bool remembersPlace(const QString& windowName) const;

    // A menu or tray command.
    void run(const AppCommand& command);
    // "lumivane:" URLs, each on its own; any other scheme is ignored.
    void openURLs(const QStringList& urls);
    // The application was started again.
    void reopen();

    // Set while "LUMIVANE_UPDATE_TEST_FEED" names a feed: the gamma is then never touched at launch or quit.
    static bool underTestFeed();

Q_SIGNALS:
    // The application should quit (its event loop end); terminate() runs on the way out.
    void quitRequested();

private:
    void recoverGamma();
    bool loginItemSwitch();
    void recordLaunched();
    QCoro::Task<> pollAccessibility();
    void startLater(std::chrono::milliseconds delay, std::function<void()> action);
    // Settings at `pane` for a request that any program can make (a link, a launch switch): one that
    // shows the log leaves the owner check to the Unlock button.
    void openSettingsFromOutside(std::optional<SettingsPane> pane);
    void subscribeKeyClaims();
    void observeDisplayChanges();
    void observeWake();
    void startKeys();
    void startScheduler();
    void showWelcomeIfNeeded();

    Platform& m_platform;
    Clock& m_clock;
    const QStringList m_arguments;
    const LaunchOptions m_options;
    Services m_services;
    Hooks m_hooks;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<DisplayCheck> m_check;
    std::unique_ptr<AppModelKeyRouting> m_keyModel;
    std::unique_ptr<KeyRouting> m_keyRouting;
    std::unique_ptr<DarkMode> m_darkMode;
    std::unique_ptr<DarkModeShortcut> m_darkModeShortcut;
    std::unique_ptr<AppModelScheduleHost> m_scheduleHost;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ActivityTimers> m_activityTimers;
    std::unique_ptr<ScreenChangeWatcher> m_screenWatcher;
    bool m_launched = false;
    bool m_terminated = false;
    // The model's own bound when unset.
    std::optional<std::chrono::milliseconds> m_levelsWait;
    bool m_claimsRefreshQueued = false;
};

} // namespace Lumivane
