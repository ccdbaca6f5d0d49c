#include "AppAppearance.h"
#include "AppCommand.h"
#include "AppDelegate.h"
#include "AppModel/AppModel.h"
#include "AppModelPanelHooks.h"
#include "Deck/ReleasedViews.h"
#include "DesktopNotice.h"
#include "DisplayEngine/GammaState.h"
#include "DockPresence.h"
#include "HandOver.h"
#include "Keys/HotKeyProbe.h"
#include "LegacyIdentity.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/ExternalOpen.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/LogLock.h"
#include "LumivaneCore/LumivanePaths.h"
#include "LumivaneCore/Notifications.h"
#include "LumivaneCore/ProductConfiguration.h"
#include "LumivaneCore/WindowPlaces.h"
#include "NoTrayNotice.h"
#include "Panel/MenuPanelWindow.h"
#include "Panel/OnScreenDisplayWindow.h"
#include "Panel/PanelSupportFolder.h"
#include "Panel/SoundViewFeed.h"
#include "Panel/SoundViewModel.h"
#include "Platform/Clock.h"
#include "Platform/Linux/LinuxTimeEvents.h"
#include "Platform/Linux/UeventMonitor.h"
#include "Platform/Platform.h"
#include "Platform/Processes.h"
#include "Platform/Screens.h"
#include "Presets/PresetsPane.h"
#include "QuickControlAt.h"
#include "QuitSignals.h"
#include "Reports/DesktopReportFile.h"
#include "Reports/ReportHttpClient.h"
#include "Reports/ReportMailer.h"
#include "Reports/ReportWindowHost.h"
#include "ScreenChangeWatcher.h"
#include "ScreenKey.h"
#include "Settings/DesktopShortcuts.h"
#include "Settings/DisplaysPane.h"
#include "Settings/PaneModel.h"
#include "Settings/SettingsPaneModels.h"
#include "Settings/SettingsUpdateResume.h"
#include "Settings/SettingsWindowHost.h"
#include "Settings/UpdateHooks.h"
#include "SingleInstance.h"
#include "SupportFolderLock.h"
#include "TrayIcon.h"
#include "Updates/Engine/FeedUpdateEngine.h"
#include "Updates/SimulatedUpdateEngine.h"
#include "Updates/UpdateController.h"
#include "Updates/UpdateWindow.h"
#include "Welcome/WelcomeWindow.h"
#include "WindowKeeper.h"

#include <QApplication>
#include <QClipboard>
#include <QCoroTask>
#include <QCursor>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <optional>
#include <thread>

using namespace Lumivane;

namespace {

// The application's own preferences, named after its identifier as the old identities' are.
QString preferencesFile()
{
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
    return QDir(configFolder).filePath(Branding::bundleIdentifier() + QStringLiteral(".conf"));
}

void adoptLegacyIdentities()
{
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
    QSettings defaults(preferencesFile(), QSettings::IniFormat);
    LegacyIdentity::adopt(
        { QStringLiteral("app.lumivane.Lumivane"), QStringLiteral("app.vane.Vane") },
        [](const QString& event, const FlightRecorder::Fields& fields) {
            FlightRecorder::shared().record(event, fields);
        },
        defaults, configFolder);
}

// The review switches that open the report window on one of its outcomes.
void showReportSwitches(ReportWindowHost& reports, const LaunchOptions& options)
{
    if (options.report)
        reports.show();
    if (options.reportSent)
        reports.show(ReportPhase::sent(QStringLiteral("R-7K3QXM")));
    if (options.reportEmailed) {
        reports.show(ReportPhase::emailed(
            QDir::home().filePath(QStringLiteral("Desktop/Lumivane report 2026-10-01 0712.txt"))));
    }
    if (options.reportFailed) {
        reports.show(ReportPhase::failed(
            QStringLiteral(
                "The report could not reach Orrewick: the internet connection appears to be offline. ")
            + Branding::productName()
            + QStringLiteral(
                " could not write a file to your Desktop either, so the report was not saved.")));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // The first window's text waits on the font configuration, which takes a while to read: it is read
    // beside the connection to the display. Qt's own reading then finds it loaded.
    const std::jthread fontConfiguration([] { FcInit(); });
    // The windows are small and plain: the software renderer keeps the GPU stack, and the tens of
    // megabytes it maps, out of a process that runs all day. QT_QUICK_BACKEND still picks another.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication application(argc, argv);
    QApplication::setApplicationName(Branding::slug());
    QApplication::setApplicationDisplayName(Branding::productName());
    QApplication::setApplicationVersion(QStringLiteral(LUMIVANE_VERSION));
    QApplication::setDesktopFileName(Branding::slug());
    // The application lives in the tray; closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    const QStringList arguments = QApplication::arguments();
    const LaunchOptions options = LaunchOptions::parse(arguments);
    const bool oneShot = options.loginItem || options.resetGamma;
    // The picture is of the window that --open-settings opens; without it nothing would ever be drawn.
    if (LaunchOptions::value(arguments, QStringLiteral("--screenshot")) && !options.openSettings) {
        std::fprintf(
            stderr, "lumivane: no picture: --screenshot saves the window that --open-settings opens\n");
        return 2;
    }

    // One running application per user: a later start hands over its URLs, or a reopen, and ends.
    SingleInstance instance(QDBusConnection::sessionBus());
    if (!oneShot) {
        switch (QCoro::waitFor(instance.claim(handOverURLs(arguments)))) {
        case SingleInstance::Claim::first:
        case SingleInstance::Claim::unavailable:
            break;
        case SingleInstance::Claim::forwarded:
            return 0;
        case SingleInstance::Claim::notAnswering:
            std::fprintf(
                stderr, "lumivane: %s is running but not answering\n", qPrintable(Branding::productName()));
            return 1;
        case SingleInstance::Claim::refused:
            std::fprintf(stderr, "lumivane: the running %s turned down the URLs: too many or too long\n",
                qPrintable(Branding::productName()));
            return 1;
        }
    }
    // The bus tells only the starts that share it apart; this holds off every other start on the same
    // support folder, such as one without a session bus.
    std::optional<SupportFolderLock> folderLock;
    if (!oneShot) {
        const QString support = LumivanePaths::support();
        try {
            LumivanePaths::ensure();
        } catch (const std::exception&) {
            // The lock then goes in the runtime folder only; the launch says what it cannot write.
        }
        folderLock.emplace(SupportFolderLock::pathFor(support, qEnvironmentVariable("XDG_RUNTIME_DIR")));
        if (folderLock->outcome() == SupportFolderLock::Outcome::taken) {
            std::fprintf(stderr,
                "lumivane: %s is already running with the support folder %s, where this start cannot reach "
                "it over a session bus. Use the copy that runs, or quit it and start again.\n",
                qPrintable(Branding::productName()), qPrintable(QDir::toNativeSeparators(support)));
            return 1;
        }
    }

    adoptLegacyIdentities();

    // Kept for the whole process and never torn down: the shared gamma state refers to its tables until
    // the very end. The displays' bus threads end with the model, before main returns.
    static Platform* const platform = Platform::create().release();
    // Before anything can touch a display's gamma, and before the launch recovers a crashed run's.
    GammaState::bindShared(platform->gammaTables());
    const bool simulated = qgetenv("LUMIVANE_PLATFORM") == "simulated";
    std::unique_ptr<TimeEvents> timeEvents;
    if (!simulated)
        timeEvents = std::make_unique<LinuxTimeEvents>(QDBusConnection::systemBus(), platform->clock());

    FlightRecorder& recorder = FlightRecorder::shared();
    OnScreenDisplayWindow onScreenDisplay(
        platform->clock(), [] { return OnScreenDisplayWindow::framesOf(platform->screens().screens()); });
    AppDelegate::Services services {
        .recorder = recorder,
        .activity = ActivityLog::shared(),
        .notifications = Notifications::shared(),
        .logLock = &LogLock::shared(),
        .hud = &onScreenDisplay,
        .systemVersion = QSysInfo::prettyProductName(),
        .print = [](const QString& line) { std::printf("%s\n", qPrintable(line)), std::fflush(stdout); },
        .timeEvents = timeEvents.get(),
    };
    AppDelegate delegate(*platform, platform->clock(), arguments, services);
    AppDelegate::Hooks& hooks = delegate.hooks();

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // What the windows made from the engine took is given back when they go: the process runs all day.
    ReleasedViews releasedViews(engine);
    WindowKeeper keeper(platform->clock(),
        WindowKeeper::Services {
            .recorder = recorder,
            .placesPath = LumivanePaths::windowPlaces(),
            .remembers = [&delegate](const QString& name) { return delegate.remembersPlace(name); },
            .screenKey = [](const QScreen* screen) { return ScreenKey::of(screen); },
            .placesWindows = !WindowKeeper::compositorPlacesWindows(),
            .controlAt = &QuickControlAt::find,
        });
    // The panel's sound section and the Settings window's sound pane draw from one view model, which
    // outlives both.
    SoundViewModel sound(options.menuInputOpen);
    const SoundViewFeed soundFeed(delegate.model(), sound);
    SettingsWindowHost settings(
        engine,
        [&keeper, &releasedViews](QWindow* window) {
            keeper.keep(window, QString(WindowPlaces::Name::settings));
            releasedViews.watch(window);
        },
        delegate.model(), platform->clock(), services.logLock);
    settings.setSound(&sound);
    settings.setScrollTo(options.settingsScroll);
    settings.setTrayShown([] { return TrayIcon::isAvailable(); });
    // Ctrl+Q in Settings quits as the tray's Quit does.
    QObject::connect(&settings, &SettingsWindowHost::quitRequested, &delegate,
        [&delegate] { delegate.run(commandFor(MenuCommand::quit)); });
    // The Presets pane on show, if any: its editor keeps its draft only in memory.
    QPointer<PresetsPane> shownPresets;
    // The panes that keep a model of their own get it here while they are shown.
    settings.setPaneModels(SettingsPaneModels::make({ .model = delegate.model(),
        .platform = *platform,
        .lock = *services.logLock,
        .clock = platform->clock(),
        .activity = services.activity,
        .notifications = &services.notifications,
        .recorder = &recorder,
        .conflicts = DesktopShortcuts::sources(
            [](const KeyCombo& combo) { return HotKeyProbe::taken(platform->hotKeys(), combo); }),
        .toggleDarkMode =
            [&delegate] {
                delegate.run({ AppCommand::Does::toggleDarkMode, {} });
            },
        .inputAccessHelper
        = InputAccessHelper(InputAccessHelper::locate(), InputAccessHelper::processRunner()),
        .copyText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); },
        .presets =
            [makePresets = PresetsPane::maker(delegate.model(), platform->clock()), &shownPresets](
                SettingsView& view) {
                PaneModel* pane = makePresets(view);
                shownPresets = qobject_cast<PresetsPane*>(pane);
                return pane;
            },
        .trayShown = [] { return TrayIcon::isAvailable(); } }));
    // The report and update services' addresses and keys, as this copy was installed with them.
    const ProductConfiguration product = ProductConfiguration::load();
    // The updater: the simulated platform plays a scripted one; otherwise the signed feed's engine.
    QSettings preferences(preferencesFile(), QSettings::IniFormat);
    UpdateController updates({
        .maker = simulated
            ? SimulatedUpdateEngine::maker(SimulatedUpdateEngine::Script::sample())
            : FeedUpdateEngine::maker({
                .feed = product.updateFeed,
                .publicKey = product.updatePublicKey,
                .extraCertificates = product.extraCertificates,
                .build = Branding::build(),
                .programPath = QCoreApplication::applicationFilePath(),
                .home = QDir::homePath(),
                .settingsFile = preferencesFile(),
                .cacheFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                                   .filePath(QStringLiteral("updates")),
                // The new copy starts once this process has gone, so it takes over the
                // single-instance name.
                .launch =
                    [](const QString& program, const QStringList&) {
                        return platform->processes().startAfterExit(
                            program, QCoreApplication::applicationPid(), std::chrono::milliseconds(500));
                    },
                .quit = [] { platform->processes().quitApplication(); },
            }),
        .environment = UpdateController::Environment::current(),
        .preferences = &preferences,
        .record = [&recorder](const QString& event,
                      const FlightRecorder::Fields& fields) { recorder.record(event, fields); },
        .rememberSettings =
            [&settings] {
                SettingsUpdateResume::remember(settings.window() && settings.window()->isVisible());
            },
    });
    UpdateWindow updateWindow(
        engine, updates.driver().session(),
        [&keeper, &releasedViews](QWindow* window) {
            keeper.keep(window, QString(WindowPlaces::Name::update));
            releasedViews.watch(window);
        },
        [&updates] { updates.driver().windowShouldClose(); });
    updates.driver().setWindow(updateWindow.hooks());
    UpdateHooks::setCurrent(updates.hooks());

    AppAppearance appearance(platform->darkModeSwitch(), QDBusConnection::sessionBus());
    TrayIcon tray([&delegate](MenuCommand command) { delegate.run(commandFor(command)); });
    // The tray sits on the desktop's panel, so it follows the desktop's scheme, not the application's.
    tray.setDesktopDark(appearance.desktopDark());
    QObject::connect(&appearance, &AppAppearance::desktopDarkChanged, &tray,
        [&tray, &appearance] { tray.setDesktopDark(appearance.desktopDark()); });

    DockPresence dock;
    hooks.dockPresence = [&dock](bool show) { dock.apply(show); };
    QObject::connect(&settings, &SettingsWindowHost::opened, &dock,
        [&dock](QQuickWindow* window) { dock.decorate(window); });
    hooks.openSettings = [&settings](std::optional<SettingsPane> pane) { settings.open(pane); };
    WelcomeWindow welcome({ .engine = engine,
        .model = delegate.model(),
        .platform = *platform,
        .clock = platform->clock(),
        .recorder = recorder,
        .notifications = services.notifications,
        .keepPlace =
            [&keeper, &releasedViews](QWindow* window) {
                keeper.keep(window, QString(WindowPlaces::Name::welcome));
                releasedViews.watch(window);
            },
        .openURL = [&delegate](const QUrl& url) { delegate.openURLs({ url.toString() }); },
        .copyText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); },
        .trayShown = [] { return TrayIcon::isAvailable(); },
        .helper = InputAccessHelper(InputAccessHelper::locate(), InputAccessHelper::processRunner()) });
    QObject::connect(
        &welcome, &WelcomeWindow::opened, &dock, [&dock](QQuickWindow* window) { dock.decorate(window); });
    hooks.openWelcome = [&welcome, &settings](std::optional<WelcomePage> page) {
        welcome.show(page, [&settings] { settings.open(std::nullopt); });
    };
    hooks.desktopAppearanceToggled = [&appearance] { appearance.readDesktop(); };
    // The tray's menu closes as its "Check Displays Again" is chosen, and no view of the check may be
    // open: what it found comes as the desktop's notification, where a user looks after such a click.
    DesktopNotice checkNotice(QDBusConnection::sessionBus());
    hooks.displayCheckFound = [&checkNotice](const QString& found) {
        checkNotice.show(QStringLiteral("Check Displays Again"), found);
    };
    // The tray's menu is drawn by the application: in its light or dark palette.
    tray.setDark(appearance.dark());
    QObject::connect(
        &appearance, &AppAppearance::darkChanged, &tray, [&tray](bool dark) { tray.setDark(dark); });
    hooks.applyAppearance = [&appearance, &delegate, &options] {
        if (options.darkAppearance && !appearance.overridden())
            appearance.fix(*options.darkAppearance);
        appearance.apply(delegate.model().settings().appearance);
    };
    // Where nothing on the computer takes the page or the folder, Settings says where it is.
    hooks.openWebsite = [&settings] {
        ExternalOpen::open(
            Branding::siteURL(), &settings, [&settings] { settings.showUnopenedPage(Branding::siteURL()); });
    };
    hooks.revealSupportFolder = [&settings] {
        PanelSupportFolder::reveal(
            LumivanePaths::support(), &settings, [&settings] { settings.showUnopenedFolder(); });
    };
    hooks.showMenuForReview = [&tray] { tray.openPanel(); };

    ReportHttpClient reportClient(product.extraCertificates);
    const ReportMailer mailer(QDBusConnection::sessionBus(), ReportMailer::detached());
    ReportWindowHost reports(
        engine,
        [&keeper, &releasedViews](QWindow* window) {
            keeper.keep(window, QString(WindowPlaces::Name::report));
            releasedViews.watch(window);
        },
        product,
        ReportServices {
            .post = [&reportClient](ReportRequest request) { return reportClient.post(std::move(request)); },
            .saveFile =
                [](const QString& report, const QString& appName) {
                    return DesktopReportFile::write(
                        DesktopReportFile::folder(), appName, report, QDateTime::currentDateTime());
                },
            .compose = [&mailer](const QString& to, const QString& subject, const QString& file,
                           std::function<void()> notTaken) { mailer.compose(to, subject, file, notTaken); },
            .copyText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); },
            .reveal = [&mailer](const QString& file,
                          std::function<void()> nothingShowed) { mailer.reveal(file, nothingShowed); },
            .openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); },
            .clock = &platform->clock(),
        },
        recorder);
    reports.setModel(&delegate.model());
    reports.setReviewText(options.reportText);
    hooks.reportProblem = [&reports] { reports.show(); };
    // An update does not install itself over a report being written or sent, or a preset being edited:
    // neither keeps its work on disk.
    updates.autoInstall().setIsBusy([&reports, &shownPresets] {
        return reports.holdsUnsentWork() || (shownPresets && shownPresets->isEditing());
    });

    AppModel& model = delegate.model();
    hooks.afterFirstRefresh = [&model]() -> QCoro::Task<> {
        model.startRoomLight();
        model.applyExtraBrightness(false, std::nullopt, true);
        co_return;
    };
    hooks.restoreAfterWake = [&model] { return model.restoreAfterWake(); };
    hooks.reapplySoftwareDimming = [&model] { return model.reapplySoftwareDimming(); };
    hooks.applyExtraBrightness
        = [&model](bool force) { model.applyExtraBrightness(force, std::nullopt, true); };
    hooks.applyPreset
        = [&model](Preset preset, bool showHUD) { return model.apply(std::move(preset), showHUD); };

    // The panel is made in the first idle second after launch, or at the first click before that: its
    // views are not what the first frames need.
    std::unique_ptr<MenuPanelWindow> panel;
    const auto madePanel = [&]() -> MenuPanelWindow& {
        if (panel)
            return *panel;
        panel = std::make_unique<MenuPanelWindow>(model, panelHooksFor(model, *platform), engine);
        panel->setDark(appearance.dark());
        panel->setSound(&sound);
        QObject::connect(&appearance, &AppAppearance::darkChanged, panel.get(), &MenuPanelWindow::setDark);
        QObject::connect(panel.get(), &MenuPanelWindow::commandRequested, &delegate,
            [&delegate](MenuCommand command) { delegate.run(commandFor(command)); });
        QObject::connect(panel.get(), &MenuPanelWindow::urlRequested, &delegate,
            [&delegate](const QUrl& url) { delegate.openURLs({ url.toString() }); });
        QObject::connect(panel.get(), &MenuPanelWindow::revealRequested, &delegate,
            [&delegate] { delegate.run(commandFor(MenuCommand::revealSupportFolder)); });
        QObject::connect(panel.get(), &MenuPanelWindow::displaySettingsRequested, &settings,
            [&settings](
                const QString& key) { settings.openAt(SettingsPane::displays, DisplaysPane::place(key)); });
        QObject::connect(&panel->viewModel(), &PanelViewModel::keysGrantArrived, &delegate,
            [] { Notifications::shared().post(Notifications::accessibilityChanged); });
        return *panel;
    };
    tray.setOpenPanel([&madePanel](QRect icon) {
        // Trays that do not tell where their icon is get the panel at the pointer.
        madePanel().toggleAt(icon.isValid() && !icon.isEmpty() ? icon : QRect(QCursor::pos(), QSize(1, 1)));
    });

    QObject::connect(
        &delegate, &AppDelegate::quitRequested, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(
        &application, &QCoreApplication::aboutToQuit, &delegate, [&delegate] { delegate.terminate(); });
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &application, &QCoreApplication::quit);
    QObject::connect(&instance, &SingleInstance::urlsOpened, &delegate, &AppDelegate::openURLs);
    QObject::connect(&instance, &SingleInstance::reopened, &delegate, &AppDelegate::reopen);

    // Review: "--screenshot <file>" saves the Settings window as a picture once it has drawn, and quits.
    if (const auto picture = LaunchOptions::value(arguments, QStringLiteral("--screenshot"))) {
        // A window that cannot be made gives no picture to wait for.
        QObject::connect(&settings, &SettingsWindowHost::failed, &application, [](const QString& reason) {
            std::fprintf(stderr, "lumivane: no picture: the Settings window could not be made: %s\n",
                qPrintable(reason));
            QCoreApplication::exit(1);
        });
        QObject::connect(
            &settings, &SettingsWindowHost::opened, &application, [picture](QQuickWindow* window) {
                QTimer::singleShot(800, window, [window, picture] {
                    const bool saved = window->grabWindow().save(*picture);
                    if (!saved)
                        std::fprintf(stderr, "lumivane: could not save %s\n", qPrintable(*picture));
                    QCoreApplication::exit(saved ? 0 : 1);
                });
            });
    }

    if (delegate.launch() == AppDelegate::Outcome::quit) {
        delegate.terminate();
        return 0;
    }
    QTimer::singleShot(std::chrono::seconds(1), &application, [&madePanel] { madePanel(); });
    SettingsUpdateResume::restore([&settings](const QString& pane) { settings.open(settingsPane(pane)); });
    updates.setOnChange([&model](const UpdateStatus& status) { model.setUpdateStatus(status); });
    updates.start();
    model.setUpdateStatus(updates.status());
    if (options.previewUpdateWindow)
        updates.driver().preview(*options.previewUpdateWindow, options.previewNotes);
    if (updates.testInstallsAtLaunch())
        QTimer::singleShot(UpdateController::testInstallDelay, &updates, [&updates] { updates.install(); });
    else
        updates.readFeedQuietlyAfterLaunch();
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &updates,
        [&updates] { updates.applicationWillQuit(); });
    // The settings' appearance and taskbar presence apply as soon as they change.
    QObject::connect(
        &delegate.model(), &AppModel::settingsChanged, &appearance, [&delegate, &appearance, &dock] {
            appearance.apply(delegate.model().settings().appearance);
            dock.apply(delegate.model().settings().showInDock);
        });
    // Plugging and unplugging reach the screen watcher from the kernel too.
    std::unique_ptr<UeventMonitor> kernelEvents;
    if (!simulated && delegate.screenChangeWatcher()) {
        kernelEvents = UeventMonitor::openKernelEvents();
        if (kernelEvents)
            delegate.screenChangeWatcher()->watch(*kernelEvents);
    }
    delegate.openURLs(startURLs(arguments));
    showReportSwitches(reports, options);

    // Shown whether or not a tray is there yet: a desktop's panel often loads after the programs it
    // starts, and a shown icon goes into whichever tray comes, again after the tray restarts.
    const bool trayAtLaunch = TrayIcon::isAvailable();
    tray.show();
    if (!trayAtLaunch) {
        recorder.record(QStringLiteral("tray-unavailable"));
        std::fprintf(stderr, "lumivane: no system tray yet; the icon shows when the desktop's tray starts\n");
        // Where no tray comes, the user is told how to reach the application without it.
        QTimer::singleShot(NoTrayNotice::grace, &tray,
            [] { NoTrayNotice::postUnlessTray(TrayIcon::isAvailable(), QDBusConnection::sessionBus()); });
    }
    return QApplication::exec();
}
