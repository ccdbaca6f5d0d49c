/*
 * Builds a simulated platform, a model over it and a stand-alone walkthrough window, each switched
 * by command-line options before the window opens. The model is refreshed to the end first, so the
 * view starts with its displays known. Closing the window ends the program. The exit code is 2
 * when the scene cannot be applied, and 1 when the window cannot be made or the picture is not
 * saved.
 */
#include "AppModel/AppModel.h"
#include "AppModel/SimulatedAppModel.h"
#include "Deck/Appearance.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Platform/Simulated/SimulatedScene.h"
#include "Welcome/WelcomeView.h"
#include "Welcome/WelcomeWindow.h"

#include <QCommandLineParser>
#include <QCoroTask>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

using namespace Lumivane;

// Shows the walkthrough over the simulated machine at a page; with --screenshot, saves it as a picture
// once it has settled, and quits.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption page(QStringLiteral("page"),
        QStringLiteral("Open at <page> (welcome, permission, tryIt, done)."), QStringLiteral("page"));
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Draw in the dark palette."));
    const QCommandLineOption granted(QStringLiteral("granted"), QStringLiteral("Input access is granted."));
    const QCommandLineOption asked(QStringLiteral("asked"), QStringLiteral("Press Allow Input Access."));
    const QCommandLineOption noHelper(
        QStringLiteral("no-helper"), QStringLiteral("No helper is installed: the commands show."));
    const QCommandLineOption noDisplays(
        QStringLiteral("no-displays"), QStringLiteral("No display is connected."));
    const QCommandLineOption blocked(
        QStringLiteral("login-blocked"), QStringLiteral("The desktop holds the login item back."));
    const QCommandLineOption noTray(QStringLiteral("no-tray"), QStringLiteral("The desktop shows no tray."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
        QStringLiteral("Save the window to <file> and quit."), QStringLiteral("file"));
    parser.addOptions({ page, dark, granted, asked, noHelper, noDisplays, blocked, noTray, screenshot });
    parser.process(app);

    // The support directory is temporary and removed when main returns, so a run leaves no
    // settings behind in it. The variable is set before the platform and the model are made, so
    // that both start with it in place.
    QTemporaryDir support;
    qputenv("LUMIVANE_SUPPORT_DIR", support.path().toUtf8());
    SimulatedPlatform platform(SimulatedPlatform::Time::systemTime);
    // Without displays the whole scene is skipped, and the platform stays as it was constructed.
    if (!parser.isSet(noDisplays)) {
        if (const auto problem = SimulatedScene::apply(SimulatedScene::defaultScene(), platform)) {
            std::fprintf(stderr, "welcome_viewer: %s\n", qPrintable(*problem));
            return 2;
        }
    }
    platform.simulatedInputAccess().setGranted(parser.isSet(granted));
    if (parser.isSet(blocked))
        platform.simulatedLoginItems().setState(LoginItemService::State::RequiresApproval);
    SimulatedAppModel simulated(platform, support.path(), support.filePath(QStringLiteral("activity.jsonl")));
    AppModel& model = simulated.model;
    // Blocks until the refresh is done; the grant and login state set above are already in place
    // when it runs.
    QCoro::waitFor(model.refresh(false, true));
    Appearance::shared().setDark(parser.isSet(dark));

    // A helper that answers at once, as one the user gave the password to.
    InputAccessHelper::Location location;
    location.pkexec = QStringLiteral("/usr/bin/pkexec");
    if (!parser.isSet(noHelper)) {
        location.helper = QStringLiteral("/usr/libexec/lumivane/") + InputAccessHelper::fileName();
        location.protectedHelper = true;
    }
    // The run function ignores the program and arguments it is given and starts nothing: it
    // reports exit code 0 at once. The paths above therefore need not exist on this machine.
    InputAccessHelper helper(
        location,
        [](QString, QStringList) -> QCoro::Task<InputAccessHelper::ProcessResult> {
            co_return InputAccessHelper::ProcessResult { true, 0, {} };
        },
        [](const QString&) { return true; });

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The services hold references to the engine, platform and model, which are declared earlier
    // and so are destroyed after this object. The empty keepPlace leaves the window centred.
    WelcomeWindow welcome({ .engine = engine,
        .model = model,
        .platform = platform,
        .clock = platform.clock(),
        .recorder = simulated.recorder,
        .notifications = simulated.notifications,
        .keepPlace = {},
        .openURL = [](const QUrl& url) { std::printf("opened %s\n", qPrintable(url.toString())); },
        .copyText = [](const QString& text) { std::printf("copied:\n%s\n", qPrintable(text)); },
        .trayShown = [tray = !parser.isSet(noTray)] { return tray; },
        .helper = helper });
    // Connected before show(), which reports a failure while it is still running. At that moment
    // the event loop has not started, so exit() has nothing to end; the check of view() after
    // show() is what returns 1.
    QObject::connect(&welcome, &WelcomeWindow::failed, &app, [](const QString& reason) {
        std::fprintf(stderr, "welcome_viewer: %s\n", qPrintable(reason));
        QCoreApplication::exit(1);
    });
    QObject::connect(&welcome, &WelcomeWindow::closed, &app, &QGuiApplication::quit);
    // An empty start opens the welcome page, because show() falls back to it.
    const auto start = parser.isSet(page) ? welcomePage(parser.value(page)) : std::nullopt;
    welcome.show(start, [] { std::printf("open settings\n"); });
    if (!welcome.view())
        return 1;
    if (parser.isSet(asked))
        welcome.view()->askForInputAccess();

    if (!parser.isSet(screenshot))
        return app.exec();
    // Stays 1 if the window is closed before the timer fires, since that quits the loop with no
    // picture saved.
    int result = 1;
    // The lambda holds locals by reference, which works because exec() below runs inside their
    // scope. The 1.5 s run in the event loop, giving the window time to draw and the press from
    // --asked time to take effect.
    QTimer::singleShot(1500, &app, [&] {
        result = welcome.window()->grabWindow().save(parser.value(screenshot)) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return result;
}
