/*
 * Builds a simulated machine in a temporary support folder, gives it settings and one preset, and
 * shows the preset editor's QML sheet for it in a plain window. Control runs straight down main:
 * options, platform and model, editor, window, sheet, then the event loop. The timer callbacks
 * capture main's locals by reference, which holds because the loop runs inside main. The exit code
 * is 2 when the scene cannot be applied, and 1 when the QML fails to load or no picture was saved.
 */
#include "AppModel/AppModel.h"
#include "AppModel/SimulatedAppModel.h"
#include "Deck/Appearance.h"
#include "Deck/SavedToast.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Platform/Simulated/SimulatedScene.h"
#include "Presets/PresetEditor.h"

#include <QCommandLineParser>
#include <QCoroTask>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

using namespace Lumivane;

namespace {

// The simulated machine's displays, and one more that has gone to sleep.
QJsonObject scene()
{
    QJsonObject scene = SimulatedScene::defaultScene();
    QJsonArray monitors = scene.value(QStringLiteral("monitors")).toArray();
    // The vendor, model and serial must stay equal to the numbers main passes to keyOf for
    // `bedroom`, or the preset's value there belongs to no display of this scene.
    monitors.append(QJsonObject { { QStringLiteral("connector"), QStringLiteral("DP-3") },
        { QStringLiteral("number"), 104 }, { QStringLiteral("vendor"), QStringLiteral("0x10AC") },
        { QStringLiteral("model"), QStringLiteral("0xB0C5") }, { QStringLiteral("serial"), 4099 },
        { QStringLiteral("name"), QStringLiteral("Bedroom 32") },
        { QStringLiteral("fault"), QStringLiteral("asleep") } });
    scene.insert(QStringLiteral("monitors"), monitors);
    return scene;
}

// The other identity fields are constant here, so two keys differ only through these three
// numbers.
QString keyOf(std::uint32_t vendor, std::uint32_t model, std::uint32_t serial)
{
    return DisplayIdentity { vendor, model, serial, {}, false, 0 }.key();
}

// The scrolling band's flickable, found by the item tree.
QObject* band(QQuickItem* under)
{
    if (!under)
        return nullptr;
    // Should the property hold no object, this returns null and the caller's loop goes on to the
    // next sibling.
    if (under->objectName() == QLatin1String("editorBand"))
        return under->property("flickable").value<QObject*>();
    for (QQuickItem* child : under->childItems()) {
        if (QObject* found = band(child))
            return found;
    }
    return nullptr;
}

} // namespace

// Shows the preset editor over a simulated machine with every kind of display card; with --screenshot,
// saves it as a picture once it has settled, and quits.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
        QStringLiteral("Save the window to <file> and quit."), QStringLiteral("file"));
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Draw in the dark palette."));
    const QCommandLineOption editNew(QStringLiteral("new"), QStringLiteral("Make a new preset."));
    const QCommandLineOption name(
        QStringLiteral("name"), QStringLiteral("Type <text> as the preset's name."), QStringLiteral("text"));
    const QCommandLineOption scroll(QStringLiteral("scroll"),
        QStringLiteral("Scroll the cards by <part> of the way down (0 to 1)."), QStringLiteral("part"));
    parser.addOptions({ screenshot, dark, editNew, name, scroll });
    // Prints the help or an error and exits the process by itself, so the code below sees only
    // options that parsed.
    parser.process(app);

    // Declared before the model, so the folder is deleted only after the model is destroyed.
    QTemporaryDir support;
    // Set before the platform and model are made, so that code reading the variable during their
    // construction already finds the temporary folder.
    qputenv("LUMIVANE_SUPPORT_DIR", support.path().toUtf8());
    SimulatedPlatform platform(SimulatedPlatform::Time::systemTime);
    if (const auto problem = SimulatedScene::apply(scene(), platform)) {
        std::fprintf(stderr, "preset_editor_viewer: %s\n", qPrintable(*problem));
        return 2;
    }
    SimulatedAppModel simulated(platform, support.path(), support.filePath(QStringLiteral("activity.jsonl")));
    AppModel& model = simulated.model;
    // main is no coroutine, so waitFor spins an event loop here until the refresh has finished.
    QCoro::waitFor(model.refresh(false, true));

    const QString office = keyOf(0x4C2D, 0x0F3A, 12291);
    const QString bedroom = keyOf(0x10AC, 0xB0C5, 4099);
    const QString away = keyOf(0x10AC, 0xC0DE, 77);
    // A working copy: the edits below reach the model only through setSettings.
    LumivaneSettings settings = model.settings();
    settings.displays[office].allowSoftwareDimming = true;
    settings.displays[away].name = QStringLiteral("Away Screen");
    settings.displays[keyOf(0x10AC, 0xF00D, 78)].name = QStringLiteral("Projector");
    model.setSettings(settings);
    model.saveSettings();
    QCoro::waitFor(model.refresh(false, true));

    std::vector<Preset> presets = model.presets();
    Preset evening;
    evening.id = QUuid::createUuid();
    evening.name = QStringLiteral("Film Night");
    evening.symbol = QStringLiteral("sun.haze");
    // Starts from the levels the model reports now, so both refreshes must come before this; the
    // next two lines then set the entries for `bedroom` and `away`.
    evening.values = model.currentLevels().values;
    evening.values[bedroom] = PresetValues { 0.3, {}, {}, {}, {} };
    evening.values[away] = PresetValues { 0.4, {}, {}, true, {} };
    evening.systemVolume = 0.25;
    evening.createdAt = platform.clock().wallTime();
    presets.push_back(evening);
    model.setPresets(presets);

    Appearance::shared().setDark(parser.isSet(dark));
    SavedToast saved(platform.clock());
    // With --new the editor gets no id. Otherwise it gets the id of the preset stored just above,
    // so setPresets has to run first.
    PresetEditor editor(model, saved, platform.clock(),
        parser.isSet(editNew) ? std::nullopt : std::optional<QUuid>(evening.id));
    if (parser.isSet(name))
        editor.setName(parser.value(name));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent frame(&engine);
    // The URL only names this inline text, as the base for relative paths and in error messages.
    frame.setData(
        "import QtQuick\nimport Deck\n"
        "Window { width: 720; height: 860; visible: true; color: Deck.paletteFor(Deck.dark).well }\n",
        QUrl(QStringLiteral("qrc:/viewer/Window.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(frame.create()));
    if (!window) {
        std::fprintf(stderr, "preset_editor_viewer: %s\n", qPrintable(frame.errorString()));
        return 1;
    }
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Presets/PresetEditorSheet.qml")));
    // Initial properties are set before the sheet's bindings are first evaluated, so `editor` is
    // never undefined there. As the last of these locals made, the sheet is also destroyed before
    // the window, engine and editor it uses.
    std::unique_ptr<QObject> sheet(component.createWithInitialProperties(
        { { QStringLiteral("editor"), QVariant::fromValue(static_cast<QObject*>(&editor)) },
            { QStringLiteral("parent"), QVariant::fromValue(window->contentItem()) } }));
    if (!sheet) {
        std::fprintf(stderr, "preset_editor_viewer: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    QObject::connect(&editor, &PresetEditor::closed, &app, &QGuiApplication::quit);
    if (parser.isSet(scroll)) {
        // After the window took the focus, which scrolls the focused field into view.
        QTimer::singleShot(1200, &app, [&] {
            QObject* const flick = band(qvariant_cast<QQuickItem*>(sheet->property("contentItem")));
            if (!flick)
                return;
            // The distance the cards can travel: with content 1500 high in a view of 900, room is
            // 600, and --scroll 0.5 sets contentY to 300.
            const double room
                = flick->property("contentHeight").toDouble() - flick->property("height").toDouble();
            flick->setProperty("contentY", room * parser.value(scroll).toDouble());
        });
    }
    if (!parser.isSet(screenshot))
        return app.exec();
    // Stays 1 if the editor closes, and so quits the application, before the picture is taken.
    int result = 1;
    // Fires 800 ms after the scroll timer, which leaves time for the scrolled cards to be drawn.
    QTimer::singleShot(2000, &app, [&] {
        result = window->grabWindow().save(parser.value(screenshot)) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return result;
}
