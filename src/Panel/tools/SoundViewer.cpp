/*
 * Shows one sound surface by itself, filled with made-up devices. The surface name picks the path:
 * readingFor knows the on-screen display ones, and main shows that card in its own window; the two
 * sound views are loaded from QML with a SoundViewModel that soundState fills. Without
 * --screenshot either path simply runs the event loop. With it, whenSteady starts a timer that
 * takes the picture, stores the exit code in main's result and quits the loop.
 */
#include "Deck/DeckPalette.h"
#include "Panel/OnScreenDisplayWindow.h"
#include "Panel/SoundViewModel.h"
#include "Platform/AudioSystem.h"
#include "Platform/Simulated/SimulatedPlatform.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QtMath>

using namespace Lumivane;

namespace {

// Makes a live device that may become the default. The optional volume also decides what can be
// set: with nullopt neither volume nor mute is settable, as for the two HDMI outputs below.
AudioDeviceInfo device(quint32 id, bool output, const QString& name, const char (&transport)[5],
    std::optional<double> volume, bool muted = false)
{
    AudioDeviceInfo info;
    info.id = id;
    info.isOutput = output;
    info.name = name;
    // The parameter type takes exactly four characters and the closing zero, which is why "usb "
    // is written with a space at its end.
    info.transport = fourCharCode(transport);
    info.modelUID = name;
    info.volume = volume;
    info.volumeSettable = volume.has_value();
    info.muted = muted;
    info.muteSettable = volume.has_value();
    info.alive = true;
    info.canBeDefault = true;
    return info;
}

// A laptop with headphones in use, a monitor on HDMI, a few more outputs and two microphones; a music
// player left on the speakers.
void addSoundDevices(SimulatedPlatform& platform)
{
    SimulatedAudioSystem& audio = platform.simulatedAudio();
    audio.putDevice(device(10, true, QStringLiteral("Speakers"), "bltn", 0.35));
    AudioDeviceInfo monitor = device(11, true, QStringLiteral("Office Monitor"), "hdmi", std::nullopt);
    // soundState looks for this name to decide which outputs stand for a monitor. The receiver is
    // on HDMI too but has no such name, so it gets no monitor values.
    monitor.monitorName = QStringLiteral("Office Monitor");
    audio.putDevice(monitor);
    audio.putDevice(device(12, true, QStringLiteral("Wireless Headphones"), "blue", 0.62));
    audio.putDevice(device(13, true, QStringLiteral("USB Audio Interface"), "usb ", 0.8));
    audio.putDevice(device(14, true, QStringLiteral("Living Room Receiver"), "hdmi", std::nullopt));
    audio.putDevice(device(15, true, QStringLiteral("Desk Speakers"), "usb ", 0.5, true));
    audio.putDefault(12, true);
    audio.putDevice(device(20, false, QStringLiteral("Internal Microphone"), "bltn", 0.7));
    audio.putDevice(device(21, false, QStringLiteral("USB Microphone"), "usb ", 0.55, true));
    audio.putDefault(20, false);
    AudioStreamInfo music;
    music.id = 1;
    // The stream plays on device 10 while the default output is 12; that difference makes it a
    // stray.
    music.device = 10;
    music.pid = 4242;
    music.applicationName = QStringLiteral("rhythmbox");
    audio.putStream(music, true);
}

// Adds what SoundViewModel::read leaves empty: a volume of 0.4, not muted, for each output with a
// monitor name, and one monitor whose speakers belong to no output. It builds the whole state
// anew, so it serves for the first state and for each refresh.
SoundViewModel::State soundState(SimulatedPlatform& platform)
{
    SoundViewModel::State state = SoundViewModel::read(platform);
    for (const AudioDevice& output : std::as_const(state.outputs)) {
        if (!output.monitorName.isEmpty())
            state.monitors.insert(output.id, { 0.4, false });
    }
    state.speakers.append(
        { QStringLiteral("display-2"), QStringLiteral("Projector"), QStringLiteral("PJ-3000"), 0.25, false });
    return state;
}

// Returns nullopt for a name that is not an on-screen display surface; main then goes on to the
// sound views, so this is not yet an error.
std::optional<HUDReading> readingFor(const QString& surface)
{
    if (surface == QLatin1String("osd-brightness"))
        return HUDReading { QStringLiteral("Office Monitor"), QStringLiteral("sun.max.fill"), 0.62, {}, {} };
    if (surface == QLatin1String("osd-volume"))
        return HUDReading { QStringLiteral("Office Monitor"), QStringLiteral("speaker.wave.2.fill"), 0.4, {},
            {} };
    if (surface == QLatin1String("osd-mute"))
        return HUDReading { QStringLiteral("Office Monitor"), QStringLiteral("speaker.slash.fill"), 0, {},
            {} };
    if (surface == QLatin1String("osd-preset"))
        return HUDReading { QStringLiteral("Night"), QStringLiteral("moon"), 0.15, {}, {} };
    if (surface == QLatin1String("osd-problem"))
        return HUDReading { QStringLiteral("Office Monitor"), QStringLiteral("exclamationmark.triangle.fill"),
            0, {}, QStringLiteral("The display did not take the change.") };
    return std::nullopt;
}

// Waits until `size` has kept its value for a few ticks (layout and animations settle), then runs `take`.
void whenSteady(QGuiApplication& app, std::function<QSize()> size, std::function<void(QSize)> resize,
    std::function<bool()> take, int& result)
{
    // The timer outlives this call and belongs to app. It starts to tick once the caller runs
    // app.exec, and result must live until that returns.
    auto* tick = new QTimer(&app);
    // Shared because the handler captures by copy and cannot change a plain captured int; the
    // count lives as long as the handler does.
    auto steadyTicks = std::make_shared<int>(0);
    QObject::connect(tick, &QTimer::timeout, &app, [=, &app, &result] {
        const QSize wanted = size();
        // The size is asked for on each tick, since a resize can change the layout and with it the
        // wanted height. The on-screen display passes no resize and an invalid size, so its window
        // is left alone.
        if (resize && wanted.isValid()) {
            resize(wanted);
        }
        // The fifth tick takes the picture, about one second after the start at 200 ms a tick.
        if (++*steadyTicks < 5)
            return;
        tick->stop();
        result = take() ? 0 : 1;
        app.quit();
    });
    tick->start(200);
}

} // namespace

// Shows the sound views and the on-screen display over a simulated machine; with --screenshot, saves
// the picture and quits.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption surfaceOption(QStringLiteral("surface"),
        QStringLiteral(
            "menu-sound, sound-pane, osd-brightness, osd-volume, osd-mute, osd-preset or osd-problem."),
        QStringLiteral("name"), QStringLiteral("menu-sound"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
        QStringLiteral("Save the surface to <file> and quit."), QStringLiteral("file"));
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Use the dark palette."));
    const QCommandLineOption wholeScreen(QStringLiteral("whole-screen"),
        QStringLiteral("Picture the whole screen, to see where the on-screen display stands."));
    parser.addOptions({ surfaceOption, screenshot, dark, wholeScreen });
    parser.process(app);
    const QString surface = parser.value(surfaceOption);
    const bool isDark = parser.isSet(dark);

    SimulatedPlatform platform;
    addSoundDevices(platform);
    int result = 1;

    if (const std::optional<HUDReading> reading = readingFor(surface)) {
        // Time stands still, so the card stays up for the picture.
        platform.virtualClock().setAutoAdvance(false);
        // The simulated machine has no screens: the card goes to the desktop's main one.
        OnScreenDisplayWindow display(platform.clock(), [] { return OnScreenDisplayWindow::framesOf({}); });
        display.show(*reading, 1, 3600);
        if (!display.loadErrors().isEmpty()) {
            qWarning("%s", qPrintable(display.loadErrors()));
            return 1;
        }
        // The card is the first item in the window's content. The property is set by name, so the
        // QML must keep calling it dark.
        display.window()->contentItem()->childItems().value(0)->setProperty("dark", isDark);
        if (!parser.isSet(screenshot))
            return app.exec();
        // The window is see-through: the picture puts it on a plain desktop of the scheme's tone.
        whenSteady(
            app, [] { return QSize(); }, {},
            [&] {
                // Window id 0 means the whole screen, with whatever else is on it, and not just
                // the card.
                if (parser.isSet(wholeScreen))
                    return QGuiApplication::primaryScreen()->grabWindow(0).save(parser.value(screenshot));
                const QImage card = display.window()->grabWindow();
                // The card's picture has see-through parts, so it is painted over a filled image
                // of the same size.
                QImage picture(card.size(), QImage::Format_ARGB32_Premultiplied);
                picture.fill(isDark ? QColor(0x2b, 0x3a, 0x4a) : QColor(0xa9, 0xc4, 0xd8));
                // The painter is a temporary that ends with this statement, so it has let go of
                // the picture before the save.
                QPainter(&picture).drawImage(0, 0, card);
                return picture.save(parser.value(screenshot));
            },
            result);
        app.exec();
        return result;
    }

    // The on-screen display names were handled above, so a name that is neither of these two is
    // unknown.
    if (surface != QLatin1String("menu-sound") && surface != QLatin1String("sound-pane")) {
        qWarning("unknown surface %s", qPrintable(surface));
        return 2;
    }
    SoundViewModel sound;
    // Set before the QML loads, so the view's first layout already has the devices.
    sound.setState(soundState(platform));
    // Of the view model's requests, the refresh is the one answered here. An unchanged machine
    // gives an equal state, which setState drops, so a refresh does not redraw anything by itself.
    QObject::connect(
        &sound, &SoundViewModel::refreshRequested, &app, [&] { sound.setState(soundState(platform)); });

    const bool menu = surface == QLatin1String("menu-sound");
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The root item takes the window's size, so its height says nothing about what the content
    // needs; the picture path below asks for the implicit height instead.
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(menu ? DeckPalette::forScheme(isDark).sheet : DeckPalette::forScheme(isDark).bezel);
    // Initial properties have to be in place before setSource, which creates the root item with
    // them.
    view.setInitialProperties({ { QStringLiteral("sound"), QVariant::fromValue<QObject*>(&sound) },
        { QStringLiteral("dark"), isDark } });
    view.setSource(QUrl(menu ? QStringLiteral("qrc:/qt/qml/Lumivane/Panel/MenuSoundSection.qml")
                             : QStringLiteral("qrc:/qt/qml/Lumivane/Panel/SoundPane.qml")));
    if (view.status() != QQuickView::Ready)
        return 1;
    const int width = menu ? 340 : 620;
    // The height of 400 is a start value: a picture run changes it to fit the content, while a
    // window left open keeps it until the user resizes it.
    view.resize(width, 400);
    view.show();
    if (!parser.isSet(screenshot))
        return app.exec();
    whenSteady(
        app,
        [&] {
            // The width stays fixed and the height follows the content, rounded up so that the
            // last part of a pixel is not cut off: 512.3 gives 513. A root without an implicit
            // height keeps its present one.
            return QSize(width,
                qCeil(view.rootObject()->implicitHeight() > 0 ? view.rootObject()->implicitHeight()
                                                              : view.rootObject()->height()));
        },
        [&](QSize size) {
            if (view.size() != size)
                view.resize(size);
        },
        [&] { return view.grabWindow().save(parser.value(screenshot)); }, result);
    app.exec();
    return result;
}
