/*
 * Runs the application from launch to quit around one AppModel, which the constructor makes.
 * launch() repairs the gamma, handles switches that do one job and quit, then starts the
 * long-running parts: polling, key routing, display and wake watching, timers and schedules. Their
 * events come back as signals or coroutine tasks that update the model and call the hooks, so the
 * hooks should be filled in before launch(). Menu commands and links pass through run() and
 * openURLs() to the same hooks. terminate() does the closing work once, also after a launch that
 * returned quit.
 */
#include "AppDelegate.h"

#include "ActivityTimers.h"
#include "AppModel/AppModel.h"
#include "AppModelScheduleHost.h"
#include "AppURL.h"
#include "Deck/MenuKeysStyle.h"
#include "DisplayEngine/SoftwareDimmer.h"
#include "LaunchReport.h"
#include "Lumivane/Keys/AppModelKeyRouting.h"
#include "Lumivane/Keys/DarkMode.h"
#include "Lumivane/Keys/DarkModeShortcut.h"
#include "Lumivane/Keys/KeyRouting.h"
#include "LumivaneCore/AccessibilityGrant.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/LogLock.h"
#include "LumivaneCore/LoginItem.h"
#include "LumivaneCore/LumivanePaths.h"
#include "LumivaneCore/Notifications.h"
#include "LumivaneCore/WindowPlaces.h"
#include "Panel/DisplayCheck.h"
#include "Platform/AVServiceDirectory.h"
#include "Platform/Platform.h"
#include "Platform/SessionEvents.h"
#include "Platform/StartTask.h"
#include "ReviewSwitches.h"
#include "Scheduler.h"
#include "ScreenChangeWatcher.h"
#include "WelcomeAtLaunch.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QtConcurrent/QtConcurrentRun>

namespace Lumivane {

namespace {

// Calls a hook if it is set and drops its result. Hooks that return a coroutine task are tested
// and awaited by hand instead, because their callers need to wait for the end.
template<typename Hook, typename... Arguments>
void call(const Hook& hook, Arguments&&... arguments)
{
    if (hook)
        hook(std::forward<Arguments>(arguments)...);
}

} // namespace

// Relies on the members' declaration order: the argument list is moved into m_arguments first, and
// the options are parsed from that member, since the parameter is empty by then. The same holds
// for m_services below.
AppDelegate::AppDelegate(
    Platform& platform, Clock& clock, QStringList arguments, Services services, QObject* parent)
    : QObject(parent)
    , m_platform(platform)
    , m_clock(clock)
    , m_arguments(std::move(arguments))
    , m_options(LaunchOptions::parse(m_arguments))
    , m_services(std::move(services))
{
    AppModel::Services modelServices;
    modelServices.hud = m_services.hud;
    modelServices.recorder = &m_services.recorder;
    modelServices.activityLog = &m_services.activity;
    modelServices.logLock = m_services.logLock;
    modelServices.notifications = &m_services.notifications;
    // Made here rather than in launch(), so model() and terminate() work even if launch() stops
    // early or has not run.
    m_model = std::make_unique<AppModel>(m_platform, m_clock, modelServices);
    m_check = std::make_unique<DisplayCheck>(*m_model);
    connect(m_check.get(), &DisplayCheck::finished, this,
        [this] { call(m_hooks.displayCheckFound, m_check->note()); });
}

AppDelegate::~AppDelegate() = default;

// A variable that is set but empty counts as not set.
bool AppDelegate::underTestFeed()
{
    return !qEnvironmentVariableIsEmpty("LUMIVANE_UPDATE_TEST_FEED");
}

// The order matters. Gamma recovery comes before both early exits, and "launched" is recorded only
// after them, so a run that does one job leaves no "launched" entry and starts no tasks.
AppDelegate::Outcome AppDelegate::launch()
{
    Q_ASSERT(!m_launched);
    m_launched = true;

    if (m_options.reviewHardware)
        HardwareReview::pretend = true;
    if (m_options.settingsScroll)
        HardwareReview::scrollTo = m_options.settingsScroll;
    call(m_hooks.dockPresence, m_model->settings().showInDock);
    try {
        LumivanePaths::ensure();
    } catch (const std::exception&) {
        // The stores report their own failures when they write.
    }
    recoverGamma();
    m_services.recorder.record(QStringLiteral("login-item-status"),
        { { QStringLiteral("state"), LaunchReport::statusName(LoginItem::status(m_platform)) } });
    if (loginItemSwitch())
        return Outcome::quit;
    if (m_options.menuKeys)
        MenuKeysStyle::set(*m_options.menuKeys);
    call(m_hooks.applyAppearance);
    // The reset itself has already happened in recoverGamma(); this switch only stops the launch
    // from going on.
    if (m_options.resetGamma)
        return Outcome::quit;

    recordLaunched();
    // The session manager asks each program to save at logout; it may end the process without a quit.
    if (auto* const application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The cast gives null under a plain QCoreApplication, which has no session manager signal
        // to connect to.
        connect(application, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { sessionEnding(); });
    }
    // Off the main thread; the log guards itself.
    (void)QtConcurrent::run([&log = m_services.activity, now = m_clock.wallTime()] { log.sweep(now); });
    if (m_services.logLock)
        m_services.logLock->observe(m_platform.sessionEvents());
    startTask(this, [this] { return pollAccessibility(); });
    m_services.recorder.record(
        QStringLiteral("stored-displays"), LaunchReport::storedDisplays(m_model->settings().displays));
    // The pointer is tested again after each wait, since the delegate may be destroyed while the
    // refresh is under way. The hook runs after the refresh, so it finds the displays already
    // looked at.
    startTask(this, [self = QPointer<AppDelegate>(this)]() -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await self->m_model->refresh(false, true);
        if (self && self->m_hooks.afterFirstRefresh)
            co_await self->m_hooks.afterFirstRefresh();
    });
    // The waits differ: with both switches given, Settings is asked for after 600 ms and the menu
    // after 900 ms.
    if (m_options.openSettings) {
        startLater(
            openSettingsDelay, [this, pane = *m_options.openSettings] { openSettingsFromOutside(pane); });
    }
    // An item that the desktop's own switch holds back stays so: the user turned it off there.
    if (m_model->settings().launchAtLogin && LoginItem::status(m_platform) == LoginItem::Status::disabled) {
        try {
            LoginItem::set(m_platform, true);
        } catch (const std::exception& error) {
            // The setting follows what the service reports, so it never claims a login item that is not.
            const LoginItem::Status now = LoginItem::status(m_platform);
            m_services.recorder.record(QStringLiteral("login-item-failed"),
                { { QStringLiteral("error"), QString::fromUtf8(error.what()) },
                    { QStringLiteral("state"), LaunchReport::statusName(now) } });
            // A failed call may still leave the item on, and then the setting stays. Otherwise it
            // is turned off and saved, so the next launch does not try again.
            if (!LoginItem::isOn(now)) {
                LumivaneSettings settings = m_model->settings();
                settings.launchAtLogin = false;
                m_model->setSettings(std::move(settings));
                m_model->saveSettings();
            }
        }
    }
    if (m_options.menuInputOpen)
        MenuReview::inputOpen = true;
    if (m_options.openMenu)
        startLater(openMenuDelay, [this] { call(m_hooks.showMenuForReview); });
    // This queues a first recomputation before startKeys() has made the key routing. The queued
    // call runs from the event loop, after launch() has returned, and by then the routing exists.
    subscribeKeyClaims();
    observeDisplayChanges();
    observeWake();
    startKeys();
    m_activityTimers = std::make_unique<ActivityTimers>(m_services.activity, m_clock);
    startScheduler();
    showWelcomeIfNeeded();
    return Outcome::running;
}

// Puts back what a crashed run left in the journal, then resets the displays in any case. Only a
// real recovery is reported: two recovered displays give "displays" = "2" in the recorder and one
// moment in the activity log, while an empty result ends silently.
void AppDelegate::recoverGamma()
{
    if (underTestFeed())
        return;
    const auto recovered = SoftwareDimmer::recoverFromCrash(LumivanePaths::gammaJournal());
    SoftwareDimmer::resetAll();
    if (recovered.empty())
        return;
    const auto count = qsizetype(recovered.size());
    m_services.recorder.record(
        QStringLiteral("gamma-recovered"), { { QStringLiteral("displays"), QString::number(count) } });
    m_services.activity.moment(ActivityKind::gammaRecovered, Branding::productName(),
        LaunchReport::gammaRecovered(Branding::productName(), count), m_clock.wallTime());
}

// Returns whether the switch was given, not whether it worked: a failure is put into the printed
// line and the launch still ends. The status is read after the attempt, so the line shows the
// state that resulted.
bool AppDelegate::loginItemSwitch()
{
    if (!m_options.loginItem)
        return false;
    const bool enable = *m_options.loginItem;
    std::optional<QString> error;
    try {
        LoginItem::set(m_platform, enable);
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
    }
    call(m_services.print, LaunchReport::loginItemLine(enable, error, LoginItem::status(m_platform)));
    return true;
}

void AppDelegate::recordLaunched()
{
    m_services.recorder.record(QStringLiteral("launched"),
        {
            { QStringLiteral("version"), Branding::version() },
            { QStringLiteral("macos"), m_services.systemVersion },
            { QStringLiteral("ddc"),
                m_platform.avServices().isAvailable() ? QStringLiteral("available")
                                                      : QStringLiteral("unavailable") },
            { QStringLiteral("accessibility"),
                AccessibilityGrant::isGranted(m_platform) ? QStringLiteral("granted")
                                                          : QStringLiteral("not-granted") },
        });
}

// Compares each reading with the last and reports only differences; the first reading is the
// baseline and posts nothing. A grant lost 4 s after it is noticed at about 6 s, at the second
// poll. A change undone between two polls goes unseen.
QCoro::Task<> AppDelegate::pollAccessibility()
{
    QPointer<AppDelegate> self(this);
    Clock& clock = m_clock;
    bool last = AccessibilityGrant::isGranted(m_platform);
    for (;;) {
        co_await clock.sleep(accessibilityPoll);
        if (!self)
            co_return;
        const bool now = AccessibilityGrant::isGranted(self->m_platform);
        if (now == last)
            continue;
        self->m_services.recorder.record(QStringLiteral("accessibility-changed"),
            { { QStringLiteral("state"), now ? QStringLiteral("granted") : QStringLiteral("not-granted") } });
        // A grant taken away stops the media-key tap as a grant given starts it.
        self->m_services.notifications.post(Notifications::accessibilityChanged);
        last = now;
    }
}

// Runs the action after the delay only if the delegate is still alive, which is why callers may
// capture this in it. The clock is held by reference and has to outlive the wait.
void AppDelegate::startLater(std::chrono::milliseconds delay, std::function<void()> action)
{
    startTask(this, [self = QPointer<AppDelegate>(this), &clock = m_clock, delay, action]() -> QCoro::Task<> {
        co_await clock.sleep(delay);
        if (self)
            action();
    });
}

void AppDelegate::subscribeKeyClaims()
{
    // Every change of the rows or the settings recomputes the claims once, after the change has taken
    // effect; a burst of changes is one recomputation.
    const auto refreshSoon = [this] {
        if (m_claimsRefreshQueued)
            return;
        // Three row changes in one pass of the event loop find the flag set after the first, so a
        // single call is queued.
        m_claimsRefreshQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the work, so a change raised by the recomputation itself queues
                // another pass instead of being lost.
                m_claimsRefreshQueued = false;
                if (m_keyRouting)
                    m_keyRouting->refreshKeyEligibility();
            },
            Qt::QueuedConnection);
    };
    connect(m_model.get(), &AppModel::rowsChanged, this, refreshSoon);
    connect(m_model.get(), &AppModel::settingsChanged, this, refreshSoon);
    // The volume keys follow the active output to a display's speakers.
    connect(m_model.get(), &AppModel::outputsChanged, this, refreshSoon);
    refreshSoon();
}

// A screen change refreshes the key claims at once, then starts a task that rechecks the displays
// and, when that has ended, puts the software dimming back. Dimming comes last so that it is
// applied to the displays as the recheck left them.
void AppDelegate::observeDisplayChanges()
{
    m_screenWatcher = std::make_unique<ScreenChangeWatcher>(m_clock);
    connect(m_screenWatcher.get(), &ScreenChangeWatcher::changed, this, [this] {
        if (m_keyRouting)
            m_keyRouting->refreshKeyEligibility();
        startTask(this, [self = QPointer<AppDelegate>(this)]() -> QCoro::Task<> {
            if (!self)
                co_return;
            self->m_services.recorder.record(QStringLiteral("screen-parameters-changed"));
            co_await self->m_model->recheck(false);
            if (self && self->m_hooks.reapplySoftwareDimming)
                co_await self->m_hooks.reapplySoftwareDimming();
        });
    });
}

// The steps after a wake run strictly in turn: restore, then software dimming, then extra
// brightness with force set. Each awaited hook may be unset, which skips just that step, and the
// delegate is tested again after each wait.
void AppDelegate::observeWake()
{
    connect(&m_platform.sessionEvents(), &SessionEvents::woke, this, [this] {
        startTask(this, [self = QPointer<AppDelegate>(this)]() -> QCoro::Task<> {
            if (!self)
                co_return;
            self->m_services.recorder.record(QStringLiteral("woke"));
            if (self->m_hooks.restoreAfterWake)
                co_await self->m_hooks.restoreAfterWake();
            if (self && self->m_hooks.reapplySoftwareDimming)
                co_await self->m_hooks.reapplySoftwareDimming();
            if (self)
                call(self->m_hooks.applyExtraBrightness, true);
        });
    });
}

void AppDelegate::startKeys()
{
    // Built before the routing, which is handed a reference to it. The members are declared in the
    // same order, so the routing is destroyed first; keep that when moving them.
    m_keyModel = std::make_unique<AppModelKeyRouting>(*m_model, m_platform.screens());
    m_keyRouting = std::make_unique<KeyRouting>(*m_keyModel,
        KeyRouting::Services { m_platform.keyHelper(), m_platform.pointerPosition(), m_platform.inputAccess(),
            m_services.recorder, m_platform.sessionEvents() });
    m_keyRouting->startMediaKeys();

    m_darkMode = std::make_unique<DarkMode>(m_platform.darkModeSwitch(), m_services.recorder);
    connect(m_darkMode.get(), &DarkMode::toggled, this, [this](bool done) {
        if (done)
            call(m_hooks.desktopAppearanceToggled);
    });
    // The shortcut goes through run(), so it follows the same choice between hook and switch as
    // the menu command.
    m_darkModeShortcut
        = std::make_unique<DarkModeShortcut>(m_platform.hotKeys(), m_services.recorder, [this] {
              run({ AppCommand::Does::toggleDarkMode, {} });
          });
    const LumivaneSettings& settings = m_model->settings();
    m_darkModeShortcut->registerShortcut(settings.darkModeShortcutOn, settings.darkModeShortcut, false);
    // Reads the settings anew whenever it is asked, so a later change is picked up. If the model
    // is gone, it answers with default settings.
    m_darkModeShortcut->observe(m_services.notifications, [model = QPointer<AppModel>(m_model.get())] {
        const LumivaneSettings settings = model ? model->settings() : LumivaneSettings();
        return std::pair { settings.darkModeShortcutOn, settings.darkModeShortcut };
    });
    m_keyRouting->observe(m_services.notifications);
    // Coming back to the application re-tests the tap (a grant given meanwhile, a tap that died).
    if (qGuiApp) {
        // This repeats the call made above on every return to the foreground, so startMediaKeys()
        // has to bear being called while the keys already work.
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && m_keyRouting)
                m_keyRouting->startMediaKeys();
        });
    }
}

void AppDelegate::startScheduler()
{
    // The scheduler is given a reference to the host, so the host is made first and, by
    // declaration order, destroyed last. Without an applyPreset hook, a due preset ends without
    // doing anything.
    m_scheduleHost = std::make_unique<AppModelScheduleHost>(
        *m_model, [this](Preset preset, bool showHUD) -> QCoro::Task<> {
            if (m_hooks.applyPreset)
                co_await m_hooks.applyPreset(std::move(preset), showHUD);
        });
    m_scheduler = std::make_unique<Scheduler>(*m_scheduleHost, m_clock,
        Scheduler::Services { m_services.recorder, m_services.activity, LumivanePaths::schedulesChecked(),
            [] { return QTimeZone::systemTimeZone(); }, &m_services.notifications });
    // With time events the scheduler observes them along with the session; without them it is
    // connected to wakes alone.
    if (m_services.timeEvents)
        m_scheduler->observe(m_platform.sessionEvents(), *m_services.timeEvents);
    else
        connect(&m_platform.sessionEvents(), &SessionEvents::woke, m_scheduler.get(), &Scheduler::wake);
}

void AppDelegate::showWelcomeIfNeeded()
{
    const auto decision = WelcomeAtLaunch::decide(m_options.showWelcome, m_model->settings().hasSeenWelcome);
    if (!decision)
        return;
    // Saved before the window is asked for, so the welcome counts as seen even when no openWelcome
    // hook is set.
    if (decision->markSeen) {
        LumivaneSettings settings = m_model->settings();
        settings.hasSeenWelcome = true;
        m_model->setSettings(settings);
        m_model->saveSettings();
    }
    call(m_hooks.openWelcome, decision->page);
}

// Only the Settings window has its own setting; any other name, even an unknown one, follows the
// shared one.
bool AppDelegate::remembersPlace(const QString& windowName) const
{
    const LumivaneSettings& settings = m_model->settings();
    return windowName == QString(WindowPlaces::Name::settings) ? settings.rememberSettingsWindowPlace
                                                               : settings.rememberOtherWindowPlaces;
}

// The flag is set before the work, so a second call returns at once. Pending levels go out first,
// and the flush comes last so that the "terminated" entry is written too.
void AppDelegate::terminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    // Changes that wait for a pause would be lost with the process; the displays' buses are let go
    // within the levels' bound, whatever they are doing.
    m_model->leave(m_levelsWait.value_or(AppModel::quitWait));
    if (!underTestFeed())
        SoftwareDimmer::resetAll();
    m_services.activity.closeOpenStretch();
    m_services.recorder.record(QStringLiteral("terminated"));
    m_services.recorder.flush();
}

// Leaves m_terminated alone: if the logout is cancelled the application goes on, and a later
// terminate() still does its full work.
void AppDelegate::sessionEnding()
{
    if (!m_terminated)
        m_model->finishPendingWrites(m_levelsWait.value_or(AppModel::quitWait));
}

// The pane is read for openSettings only. Quit merely emits the signal; the closing work is left
// to terminate().
void AppDelegate::run(const AppCommand& command)
{
    using Does = AppCommand::Does;
    switch (command.does) {
    case Does::openSettings:
        call(m_hooks.openSettings, command.pane);
        return;
    case Does::openWelcome:
        call(m_hooks.openWelcome, std::nullopt);
        return;
    case Does::recheckDisplays:
        // Not waited for; a press while one runs joins it, and its end says what it found.
        m_check->run();
        return;
    case Does::reportProblem:
        call(m_hooks.reportProblem);
        return;
    case Does::openWebsite:
        call(m_hooks.openWebsite);
        return;
    case Does::toggleDarkMode:
        // A set hook replaces the built-in switch. Without one, nothing happens until startKeys()
        // has made m_darkMode.
        if (m_hooks.toggleDarkMode)
            m_hooks.toggleDarkMode();
        else if (m_darkMode)
            m_darkMode->toggle();
        return;
    case Does::revealSupportFolder:
        call(m_hooks.revealSupportFolder);
        return;
    case Does::quit:
        emit quitRequested();
        return;
    }
}

// A link that does not parse is skipped without stopping the rest: of three links with a bad
// second one, the first and third still open. Links that parse are recorded before they are acted
// on.
void AppDelegate::openURLs(const QStringList& urls)
{
    for (const QString& text : urls) {
        const auto url = AppURL::parse(text);
        if (!url)
            continue;
        m_services.recorder.record(QStringLiteral("url-opened"),
            { { QStringLiteral("host"), url->host }, { QStringLiteral("path"), url->path } });
        if (url->opens == AppURL::Opens::welcome) {
            call(m_hooks.openWelcome, url->page);
            continue;
        }
        openSettingsFromOutside(url->pane);
    }
}

void AppDelegate::openSettingsFromOutside(std::optional<SettingsPane> pane)
{
    // An empty pane does not equal log, so a request without a pane skips this step. Commands
    // through run() call the hook directly and skip it as well.
    if (pane == SettingsPane::log && m_services.logLock)
        m_services.logLock->waitForUnlockPress();
    call(m_hooks.openSettings, pane);
}

void AppDelegate::reopen()
{
    call(m_hooks.openSettings, std::nullopt);
}

} // namespace Lumivane
