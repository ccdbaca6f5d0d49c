/*
 * Runs the real panel window over a simulated machine. A scene name becomes a JSON description,
 * SimulatedScene::apply loads that into the platform, and AppModel works on the platform; the
 * window draws from the model, and from a sound view model that SoundViewFeed keeps filled. The
 * support folder has to be in the environment before the model is made. For a picture, a timer
 * watches the window until it stops changing size, then saves it and ends the event loop.
 */
#include "AppModel/AppModel.h"
#include "Panel/MenuPanelWindow.h"
#include "Panel/SoundViewFeed.h"
#include "Panel/SoundViewModel.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Platform/Simulated/SimulatedScene.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace Lumivane;

namespace {

// Describes one monitor, with its identity derived from the number so that several in a scene stay
// distinct: 3 gives connector DP-3, number 103, model 0xa0c3 and serial 4099.
QJsonObject monitor(int number, const QString& name, const QString& fault = {}, int faultStatus = 0)
{
    QJsonObject object {
        { QStringLiteral("connector"), QStringLiteral("DP-%1").arg(number) },
        { QStringLiteral("number"), 100 + number },
        { QStringLiteral("vendor"), QStringLiteral("0x10AC") },
        { QStringLiteral("model"), QStringLiteral("0x%1").arg(0xA0C0 + number, 0, 16) },
        { QStringLiteral("serial"), 4096 + number },
        { QStringLiteral("name"), name },
    };
    // The fault keys are left out altogether for a monitor that answers, instead of being written
    // as empty or 0.
    if (!fault.isEmpty())
        object.insert(QStringLiteral("fault"), fault);
    if (faultStatus != 0)
        object.insert(QStringLiteral("faultStatus"), faultStatus);
    return object;
}

// The machines the viewer can show: the default one, none at all, one monitor that refuses DDC/CI, one
// whose adapter the user may not open, and eight answering monitors.
std::optional<QJsonObject> scene(const QString& name)
{
    if (name == QLatin1String("default"))
        return SimulatedScene::defaultScene();
    // An empty object is a valid machine without monitors; an unknown name gives nullopt below,
    // which main reports as an error.
    if (name == QLatin1String("none"))
        return QJsonObject {};
    if (name == QLatin1String("stuck"))
        return QJsonObject { { QStringLiteral("monitors"),
            QJsonArray { monitor(3, QStringLiteral("Office 24"), QStringLiteral("ddcOff")) } } };
    if (name == QLatin1String("noAccess")) {
        // EACCES on every transfer, as an adapter outside the user's groups gives.
        return QJsonObject { { QStringLiteral("monitors"),
            QJsonArray { monitor(3, QStringLiteral("Office 24"), QStringLiteral("writeError"), 13) } } };
    }
    if (name == QLatin1String("eight")) {
        QJsonArray monitors;
        for (int number = 1; number <= 8; ++number)
            monitors.append(monitor(number, QStringLiteral("Vantage %1").arg(number)));
        return QJsonObject { { QStringLiteral("monitors"), monitors } };
    }
    return std::nullopt;
}

} // namespace

// Shows the panel on a simulated machine; with --screenshot, saves it as a picture once the displays
// have been read, and quits.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The About row shows the version the application declares.
    QGuiApplication::setApplicationVersion(QStringLiteral(LUMIVANE_VERSION));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sceneOption(QStringLiteral("scene"),
        QStringLiteral("The machine: default, none, stuck, noAccess or eight."), QStringLiteral("name"),
        QStringLiteral("default"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
        QStringLiteral("Save the panel to <file> and quit."), QStringLiteral("file"));
    const QCommandLineOption dark(
        QStringLiteral("dark"), QStringLiteral("Draw the panel in the dark palette."));
    const QCommandLineOption damagedSettings(QStringLiteral("damaged-settings"),
        QStringLiteral("Start from a settings file that cannot be read."));
    parser.addOptions({ sceneOption, screenshot, dark, damagedSettings });
    // Ends the program itself on --help or on an option it does not know.
    parser.process(app);

    const auto description = scene(parser.value(sceneOption));
    if (!description) {
        std::fprintf(stderr, "panel_viewer: no scene named %s\n", qPrintable(parser.value(sceneOption)));
        return 2;
    }

    // Settings and presets of a fresh user, written nowhere that matters.
    QTemporaryDir support;
    // Set before AppModel is made, so that the model starts with this folder in its environment.
    // The folder is deleted when support goes out of scope, which is after the model, as locals
    // are destroyed in reverse order.
    qputenv("LUMIVANE_SUPPORT_DIR", support.path().toUtf8());
    if (parser.isSet(damagedSettings)) {
        QFile file(support.filePath(QStringLiteral("settings.json")));
        // The JSON breaks off after the colon, so it cannot be parsed. The file is closed at the
        // end of this block, which puts the text on disk before the model starts.
        if (!file.open(QIODevice::WriteOnly) || file.write("{ \"displays\": ") < 0)
            return 1;
    }

    SimulatedPlatform platform;
    if (const auto problem = SimulatedScene::apply(*description, platform)) {
        std::fprintf(stderr, "panel_viewer: %s\n", qPrintable(*problem));
        return 2;
    }
    // The order of these locals matters: the feed holds references to the model and the sound view
    // model, so both are declared before it and destroyed after it.
    AppModel model(platform, platform.clock());
    SoundViewModel sound;
    const SoundViewFeed soundFeed(model, sound);
    MenuPanelWindow window(model);
    if (!window.panel())
        return 1;
    window.setDark(parser.isSet(dark));
    window.setSound(&sound);

    bool refreshed = false;
    // Connected before the window is shown, so a refresh run that finishes during showAt is
    // noticed as well.
    QObject::connect(&model, &AppModel::refreshRunFinished, &app, [&] { refreshed = true; });
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // A rectangle of one pixel at the top centre of the usable screen stands in for the place the
    // panel opens from.
    window.showAt(QRect(available.center().x(), available.top(), 1, 1));

    if (!parser.isSet(screenshot))
        return app.exec();

    // Wait for the displays to be read and the panel to keep its size for a while.
    int result = 1;
    int steadyTicks = 0;
    QSize lastSize;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        const QSize size = window.view().size();
        // Before the first refresh has finished, a steady size means nothing, as the displays may
        // still change the panel. Any new size starts the count again.
        if (!refreshed || size != lastSize) {
            lastSize = size;
            steadyTicks = 0;
            return;
        }
        // Four ticks in a row with the same size, at 200 ms each, make about 0.8 seconds of rest
        // before the picture.
        if (++steadyTicks < 4)
            return;
        tick.stop();
        result = window.view().grabWindow().save(parser.value(screenshot)) ? 0 : 1;
        app.quit();
    });
    tick.start(200);
    // A panel that keeps changing, or a refresh that never finishes, would otherwise keep the
    // program running forever.
    QTimer::singleShot(20000, &app, [&] {
        std::fprintf(stderr, "panel_viewer: the panel did not settle\n");
        app.quit();
    });
    app.exec();
    return result;
}
