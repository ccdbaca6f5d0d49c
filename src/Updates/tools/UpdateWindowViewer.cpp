// Shows the update window at one stage, without an engine; with --screenshot, saves it as a picture.
#include "Deck/Appearance.h"
#include "Updates/UpdateAutoInstall.h"
#include "Updates/UpdateDriver.h"
#include "Updates/UpdateWindow.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTimeZone>
#include <QTimer>
#include <cstdio>

using namespace Lumivane;

namespace {

// Two headed lists, of three and two items, with a bold word and an escaped ampersand among them,
// so tags and entities inside items pass through the notes reader as well.
const char* const notesPage
    = "<html><body>"
      "<h2>New</h2><ul>"
      "<li>Presets remember each display's <b>input</b> and switch to it.</li>"
      "<li>The menu opens on the display under the pointer.</li>"
      "<li>Room light follows the sensor more gently at dusk, with fewer steps you can see.</li>"
      "</ul><h2>Fixed</h2><ul>"
      "<li>A sleeping monitor no longer stalls the menu for a few seconds.</li>"
      "<li>Contrast &amp; volume keep their levels after a restart.</li>"
      "</ul></body></html>";

} // namespace

// Plays the part of the updater: it makes the driver calls a real run would make, up to the stage
// asked for, with replies that go nowhere. The exit code is 1 when no window was made or the
// picture could not be saved.
int main(int argc, char* argv[])
{
    // The graphics API has to be chosen before the first Quick window is set up. Software
    // rendering needs no GPU; a backend named in the environment takes precedence.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    // Set before the driver and its session exist, so that whatever reads the application's
    // version finds it.
    QGuiApplication::setApplicationVersion(QStringLiteral(LUMIVANE_VERSION));
    QCommandLineParser parser;
    const QCommandLineOption stageOption(QStringLiteral("stage"),
        QStringLiteral(
            "checking, found, notes-failed, notes-loading, downloading, verifying, ready, installing, "
            "uptodate or error."),
        QStringLiteral("stage"), QStringLiteral("found"));
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("The dark appearance."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
        QStringLiteral("Saves the window to a file and quits."), QStringLiteral("file"));
    parser.addOptions({ stageOption, dark, screenshot });
    parser.addHelpOption();
    // Ends the program by itself for the help option or an unknown option.
    parser.process(app);

    Appearance::shared().setDark(parser.isSet(dark));
    // Fixes the default locale, so that numbers and dates formatted with it look the same on every
    // machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    UpdateAutoInstall autoInstall(UpdateAutoInstall::Services { .followApplication = false });
    UpdateDriver driver(autoInstall, {});
    // Declared after the driver and so destroyed before it, because the window holds the driver's
    // session by reference.
    UpdateWindow window(engine, driver.session(), {}, [&driver] { driver.windowShouldClose(); });
    driver.setWindow(window.hooks());

    UpdateItem item;
    item.version = QStringLiteral("240");
    item.displayVersion = QStringLiteral("2.4");
    // Three in the morning UTC on March 6 is ten in the evening of March 5 in New York, so the
    // release day shown is Mar 5, 2026, whatever the user's zone.
    item.date = QDateTime(QDate(2026, 3, 6), QTime(3, 0), QTimeZone::utc());
    item.releaseNotesURL = QUrl(QStringLiteral("https://lumivane.example/release-notes/Lumivane-2.4.html"));
    const QString stage = parser.value(stageOption);
    // Takes any arguments, so one lambda fits each of the reply callbacks below.
    const auto nothing = [](auto...) {};
    driver.userInitiatedCheck(nothing);
    if (stage == QLatin1String("error")) {
        driver.updaterError(
            { .code = UpdateError::downloadFailed,
                .description = QStringLiteral("The download from lumivane.example stopped part way. "
                                              "Check this computer is online and press Try Again.") },
            nothing);
    } else if (stage == QLatin1String("uptodate")) {
        driver.updateNotFound({ .code = UpdateError::noUpdate, .description = {} }, nothing);
    } else if (stage != QLatin1String("checking")) {
        // Any name not handled above, even a misspelt one, comes through here; without a match
        // further down it ends as a found update with its notes.
        driver.updateFound(item, { .userInitiated = true }, nothing);
        if (stage == QLatin1String("notes-failed"))
            driver.releaseNotesFailed({ .code = UpdateError::downloadFailed, .description = {} });
        else if (stage != QLatin1String("notes-loading"))
            driver.releaseNotesDownloaded(notesPage);
        // The later stages build on the earlier ones: installing goes through the download and
        // extraction calls first, in the order of a real run.
        if (stage == QLatin1String("downloading") || stage == QLatin1String("verifying")
            || stage == QLatin1String("installing")) {
            driver.session().press(QStringLiteral("install"));
            driver.downloadStarted(nothing);
            driver.expectedContentLength(12'800'000);
            // With the expected length above, this is about 27 percent of the download.
            driver.dataReceived(3'500'000);
        }
        if (stage == QLatin1String("verifying") || stage == QLatin1String("installing")) {
            driver.extractionStarted();
            driver.extractionProgress(0.5);
        }
        if (stage == QLatin1String("installing"))
            driver.installing(false, nothing);
        // This stage presses Later instead of Install, so none of the download or extraction calls
        // are made for it.
        if (stage == QLatin1String("ready")) {
            driver.session().press(QStringLiteral("later"));
            driver.readyToInstallAndRelaunch(nothing);
        }
    }
    // The window exists only after the driver has called the show hook and the QML has loaded.
    if (!window.window())
        return 1;
    window.window()->setPosition(0, 0);
    if (!parser.isSet(screenshot))
        return app.exec();
    // Stays a failure if the event loop ends before the picture is taken.
    int result = 1;
    // The delay leaves the window time to be laid out and drawn. Capturing by reference works
    // because main() stays in exec() below until the timer has fired or the application quits.
    QTimer::singleShot(800, &app, [&] {
        result = window.window()->grabWindow().save(parser.value(screenshot)) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return result;
}
