/*
 * Loads the panel's QML views from the application's resources into a real engine and counts every
 * warning they raise as a failure. The first test draws each view in a window, light and dark,
 * with the model empty and filled. The later ones change the model through setState(), let the
 * event loop run and then look through the item tree for sliders, marks and texts. Where messages
 * are collected, the collector is installed before the view is created and read after the last
 * event has run, because bindings may complain at either end. fullState() is the shared starting
 * state, and its ids and names are relied on throughout.
 */
#include "Panel/MonitorSpeakersRow.h"
#include "Panel/OnScreenDisplayWindow.h"
#include "Panel/SoundViewModel.h"
#include "Panel/StrayNote.h"
#include "Platform/Simulated/VirtualClock.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>
#include <memory>

using namespace Lumivane;

namespace {

// Collects what QML reports while a view loads.
class QmlMessages
{
public:
    // The handler is process-wide and the list is static, so it is emptied here to drop what an
    // earlier instance collected. Only one instance may live at a time: a second one would save
    // handle() itself as the previous handler, and the next debug message would then call itself
    // without end.
    QmlMessages()
    {
        s_previous = qInstallMessageHandler(&QmlMessages::handle);
        s_messages.clear();
    }
    ~QmlMessages() { qInstallMessageHandler(s_previous); }
    QStringList messages() const { return s_messages; }

private:
    // Qt takes a plain function pointer here, which is why the function and the state it uses are
    // static. Warnings and worse are kept and not printed, so a test has to put them in its own
    // failure text; debug and info messages go on to the previous handler.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            s_messages.append(message);
        else if (s_previous)
            s_previous(type, context, message);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_messages;
};

AudioDevice device(quint32 id, bool output, const QString& name, std::optional<double> volume, bool active)
{
    AudioDevice made;
    made.id = id;
    made.isOutput = output;
    made.name = name;
    made.volume = volume;
    // A device can be muted exactly when it has a volume: "Speakers" at 0.3 can, "Monitor" with
    // nullopt cannot.
    made.canMute = volume.has_value();
    made.isActive = active;
    return made;
}

// Every kind of row: an active output with a stray note, a monitor's output, one without a volume, a
// muted one, more than three others, inputs and a monitor's speakers.
SoundViewModel::State fullState()
{
    SoundViewModel::State state;
    // Ids count from 1 while indexes count from 0, so outputs[2] is the active "Headphones" with
    // id 3. Tests that change one output use the index.
    state.outputs = { device(1, true, QStringLiteral("Speakers"), 0.3, false),
        device(2, true, QStringLiteral("Monitor"), std::nullopt, false),
        device(3, true, QStringLiteral("Headphones"), 0.6, true),
        device(4, true, QStringLiteral("Receiver"), std::nullopt, false),
        device(5, true, QStringLiteral("Desk"), 0.5, false),
        device(6, true, QStringLiteral("Dock"), 0.5, false) };
    // Index 4 is "Desk", id 5, which keeps its volume of 0.5 while muted.
    state.outputs[4].muted = true;
    state.inputs = { device(7, false, QStringLiteral("Microphone"), 0.7, true),
        device(8, false, QStringLiteral("Headset"), 0.2, false) };
    // The player is on output 1 while output 3 is the active one. This is what gives the
    // "Speakers" row its "player playing here" aside, which a test below expects word for word.
    state.strays = { StrayPlayback {
        AudioPlayer { 42, {}, QStringLiteral("player") }, 1, QStringLiteral("Speakers") } };
    // The key is the id of the output named "Monitor", which has no volume of its own. Output 4
    // has none either and gets no entry, so both cases occur.
    state.monitors.insert(2, { 0.4, false });
    state.speakers = { SoundSpeakers {
        QStringLiteral("display-2"), std::nullopt, QStringLiteral("Projector"), 0.25, true } };
    return state;
}

// The parameters are the QML file's name without its suffix, whether the view is dark, and whether
// it is shown without content.
class SoundViewsTest : public testing::TestWithParam<std::tuple<QString, bool, bool>>
{
protected:
    // Lets the engine resolve imports of modules that are compiled into the resources.
    SoundViewsTest() { engine.addImportPath(QStringLiteral("qrc:/qt/qml")); }
    // The card's time runs out, so that no wait is left suspended.
    void TearDown() override
    {
        // Events run before each step so that queued work can begin its wait, and after it so that
        // work woken by the step can finish. A wait that begins only after the first long step is
        // ended by the second round. All this happens while the clock and the display still exist.
        for (const auto wait : { std::chrono::seconds(100), std::chrono::seconds(1) }) {
            QCoreApplication::processEvents();
            clock.advance(wait);
            QCoreApplication::processEvents();
        }
    }

    QQmlEngine engine;
    SoundViewModel sound { true };
    // Declared before the display, which is built on it, so that it also outlives the display.
    VirtualClock clock;
    OnScreenDisplayWindow display { clock, {} };
};

} // namespace

TEST_P(SoundViewsTest, LoadsWithoutAWarning)
{
    const auto& [file, dark, empty] = GetParam();
    // HUDView reads the display and not this model; for that view, empty means a card without its
    // error text.
    sound.setState(empty ? SoundViewModel::State {} : fullState());
    QVariantMap properties { { QStringLiteral("dark"), dark } };
    if (file == QLatin1String("HUDView")) {
        display.show(
            { QStringLiteral("Monitor"), QStringLiteral("sun.max.fill"), 0.5, QStringLiteral("Preset"),
                empty ? std::nullopt : std::optional(QStringLiteral("It said no.")) },
            1, 10);
        // The pointer is stored as a plain QObject*, the form in which QML takes objects of any
        // class.
        properties.insert(QStringLiteral("display"), QVariant::fromValue<QObject*>(&display));
    } else {
        properties.insert(QStringLiteral("sound"), QVariant::fromValue<QObject*>(&sound));
    }
    // The active output: a slider and a stray note.
    SoundViewModel full;
    // A separate model, because `sound` is empty in half of the cases while AudioDeviceRow needs
    // an entry in all of them. value(2) yields an invalid variant if the list is too short, where
    // an index would assert.
    full.setState(fullState());
    const QVariantMap entry = full.paneOutputs().value(2).toMap();
    const AudioDeviceRow row = entry.value(QStringLiteral("row")).value<AudioDeviceRow>();
    if (file == QLatin1String("AudioDeviceRow"))
        properties.insert(QStringLiteral("entry"), entry);
    if (file == QLatin1String("SoundLevelSlider"))
        properties.insert(QStringLiteral("slider"), QVariant::fromValue(empty ? SoundSlider {} : row.slider));
    // An empty model has no speakers to take a row from, so a default one stands in; first() on an
    // empty list is not allowed.
    if (file == QLatin1String("MonitorSpeakersRow")) {
        properties.insert(QStringLiteral("key"), QStringLiteral("display-2"));
        properties.insert(QStringLiteral("row"),
            sound.speakers().isEmpty() ? QVariant::fromValue(MonitorSpeakersRow {})
                                       : sound.speakers().first().toMap().value(QStringLiteral("row")));
    }
    if (file == QLatin1String("StrayNote")) {
        // The same two numbers as the stray in fullState(): player 42 on output 1.
        properties.insert(QStringLiteral("strayID"), QStringLiteral("42-1"));
        properties.insert(QStringLiteral("note"), QVariant::fromValue(StrayNote {}));
    }

    // Installed before the component is made, so that messages from compiling the QML are caught
    // along with those from its bindings.
    QmlMessages messages;
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Panel/%1.qml").arg(file)));
    ASSERT_TRUE(component.isReady()) << qPrintable(component.errorString());
    // The properties are handed over at creation so that they are set before the bindings first
    // run. Set afterwards, required ones would fail the creation and others would be read while
    // still undefined.
    std::unique_ptr<QObject> view(component.createWithInitialProperties(properties));
    ASSERT_TRUE(view) << qPrintable(component.errorString());
    // Laid out and drawn in a window, where layout loops show.
    QQuickWindow window;
    window.resize(420, 900);
    auto* item = qobject_cast<QQuickItem*>(view.get());
    ASSERT_NE(item, nullptr);
    // This sets only the visual parent. The view is still owned by its unique_ptr, which outlives
    // the window declared after it.
    item->setParentItem(window.contentItem());
    item->setWidth(400);
    window.show();
    // One pass is not enough, as a layout may settle or start to loop only over several frames.
    // grabWindow() forces a real layout and drawing each time, even where the platform never
    // exposes the window.
    for (int frame = 0; frame < 5; ++frame) {
        QCoreApplication::processEvents();
        window.grabWindow();
    }
    EXPECT_TRUE(messages.messages().isEmpty()) << qPrintable(messages.messages().join(QLatin1Char('\n')));
}

// Seven views, each dark or light and empty or full, give 28 cases. The generator builds names
// such as "HUDViewDarkEmpty", since a test name may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryView, SoundViewsTest,
    testing::Combine(testing::Values(QStringLiteral("HUDView"), QStringLiteral("SoundLevelSlider"),
                         QStringLiteral("AudioDeviceRow"), QStringLiteral("StrayNote"),
                         QStringLiteral("MonitorSpeakersRow"), QStringLiteral("MenuSoundSection"),
                         QStringLiteral("SoundPane")),
        testing::Bool(), testing::Bool()),
    [](const auto& info) {
        return std::get<0>(info.param).toStdString() + (std::get<1>(info.param) ? "Dark" : "Light")
            + (std::get<2>(info.param) ? "Empty" : "Full");
    });

// One of the sound views over `sound`; none, with the reason reported, when it cannot be made.
std::unique_ptr<QObject> soundView(QQmlEngine& engine, const QString& file, SoundViewModel& sound)
{
    // The component may go when this returns; the object it made lives on with the caller. The
    // engine has to outlive that object.
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Panel/%1.qml").arg(file)));
    std::unique_ptr<QObject> view(component.createWithInitialProperties(
        { { QStringLiteral("sound"), QVariant::fromValue<QObject*>(&sound) } }));
    // This failure does not stop the test, so callers still assert the returned pointer before
    // they use it.
    if (!view)
        ADD_FAILURE() << qPrintable(file) << ": " << qPrintable(component.errorString());
    return view;
}

TEST(SoundViewsOnScreen, TheSectionAndThePaneAskForFreshListsOnceEachTimeTheyAppear)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    for (const QString& file : { QStringLiteral("MenuSoundSection"), QStringLiteral("SoundPane") }) {
        SoundViewModel sound;
        int refreshes = 0;
        // Connected before the view exists, because the request comes while the view is being
        // created: the count is read without running the event loop. Each file has its own model,
        // so each count starts from zero.
        QObject::connect(&sound, &SoundViewModel::refreshRequested, [&] { ++refreshes; });
        const std::unique_ptr<QObject> view = soundView(engine, file, sound);
        ASSERT_TRUE(view);
        EXPECT_EQ(refreshes, 1) << qPrintable(file);
    }
}

// The level sliders under an item now, in drawing order.
QList<QQuickItem*> sliders(QQuickItem* item)
{
    // Walks the visual tree depth first, each item before its children, and so reaches rows made
    // by repeaters too. A slider's type comes from QML and has no C++ class to cast to, so it is
    // known by having both properties; one alone is not enough.
    QList<QQuickItem*> found;
    for (QQuickItem* child : item->childItems()) {
        if (child->metaObject()->indexOfProperty("drag") >= 0
            && child->metaObject()->indexOfProperty("slider") >= 0)
            found.append(child);
        found.append(sliders(child));
    }
    return found;
}

TEST(SoundViewsOnScreen, RowsStayWhileTheirValuesChangeAndListsShrinkCleanly)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    for (const QString& file : { QStringLiteral("MenuSoundSection"), QStringLiteral("SoundPane") }) {
        SoundViewModel sound { true };
        sound.setState(fullState());
        QmlMessages messages;
        const std::unique_ptr<QObject> view = soundView(engine, file, sound);
        ASSERT_TRUE(view);
        QCoreApplication::processEvents();

        // A slider being dragged while the volume it set comes back: the same slider, still dragged.
        const QList<QQuickItem*> before = sliders(qobject_cast<QQuickItem*>(view.get()));
        ASSERT_FALSE(before.isEmpty()) << qPrintable(file);
        // Turns null by itself if the slider is destroyed, which is how a row that was rebuilt
        // instead of updated shows up.
        QPointer<QQuickItem> dragged = before.first();
        auto* drag = qvariant_cast<QObject*>(dragged->property("drag"));
        ASSERT_NE(drag, nullptr);
        // 80 of 100 agrees with the 0.8 that the next state reports for output 3. The method is
        // looked up by name at run time, so a call that finds nothing is noticed only by the
        // dragging check below.
        QMetaObject::invokeMethod(drag, "press", Q_ARG(double, 80), Q_ARG(double, 100));
        SoundViewModel::State louder = fullState();
        louder.outputs[2].volume = 0.8;
        sound.setState(louder);
        QCoreApplication::processEvents();
        // processEvents() does not carry out deleteLater() when no event loop is running. Without
        // this line a discarded slider would still be alive and the pointer check would pass
        // wrongly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(dragged.isNull()) << qPrintable(file);
        // Being alive is not enough: the slider must also still be in the tree.
        EXPECT_TRUE(sliders(qobject_cast<QQuickItem*>(view.get())).contains(dragged.data()))
            << qPrintable(file);
        EXPECT_TRUE(qvariant_cast<QObject*>(dragged->property("drag"))->property("dragging").toBool())
            << qPrintable(file);

        // Devices and speakers going away, then everything: no row reads past its list.
        SoundViewModel::State fewer = fullState();
        // Only "Speakers" is left, and it becomes the active output because "Headphones" went. The
        // monitor entry for output 2 stays, now without its output. The lists then shrink to
        // nothing and grow back to full, so rows are removed and made again under the same
        // collector.
        fewer.outputs.resize(1);
        fewer.outputs[0].isActive = true;
        fewer.inputs.resize(1);
        fewer.speakers.clear();
        sound.setState(fewer);
        QCoreApplication::processEvents();
        sound.setState({});
        QCoreApplication::processEvents();
        sound.setState(fullState());
        QCoreApplication::processEvents();
        EXPECT_TRUE(messages.messages().isEmpty()) << qPrintable(messages.messages().join(QLatin1Char('\n')));
    }
}

// Items of that name under an item, in drawing order.
QList<QQuickItem*> named(QQuickItem* item, const QString& name)
{
    // Names need not be unique, since each slider has its own "track", so callers search from the
    // slider and take value(0), which is null when nothing matches.
    QList<QQuickItem*> found;
    for (QQuickItem* child : item->childItems()) {
        if (child->objectName() == name)
            found.append(child);
        found.append(named(child, name));
    }
    return found;
}

TEST(SoundViewsOnScreen, EverySlidersThumbAndFillStandAtItsVolume)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    for (const QString& file : { QStringLiteral("MenuSoundSection"), QStringLiteral("SoundPane") }) {
        SoundViewModel sound { true };
        sound.setState(fullState());
        QmlMessages messages;
        const std::unique_ptr<QObject> view = soundView(engine, file, sound);
        ASSERT_TRUE(view);
        auto* root = qobject_cast<QQuickItem*>(view.get());
        root->setWidth(400);
        QCoreApplication::processEvents();
        // A failed ASSERT inside this lambda leaves only the lambda, not the test.
        const auto check = [&](const char* when) {
            int drawn = 0;
            for (QQuickItem* slider : sliders(root)) {
                // Positions are compared with the value the slider itself holds, so this checks
                // that the drawing follows the property. The parts have to exist even in a slider
                // that is skipped below.
                const auto shown = qvariant_cast<SoundSlider>(slider->property("slider"));
                QQuickItem* track = named(slider, QStringLiteral("track")).value(0);
                QQuickItem* thumb = named(slider, QStringLiteral("thumb")).value(0);
                QQuickItem* fill = named(slider, QStringLiteral("fill")).value(0);
                ASSERT_TRUE(track && thumb && fill) << qPrintable(file);
                if (!shown.hasValue || !slider->isVisible())
                    continue;
                ++drawn;
                // The thumb on a whole pixel.
                EXPECT_NEAR(thumb->x(), std::round((track->width() - 9) * shown.value), 1e-6)
                    << qPrintable(file) << " " << when << " " << qPrintable(shown.label);
                // The fill spans the whole track and is not rounded, unlike the thumb. With a
                // track 209 wide at 0.45 the thumb stands at round(200 * 0.45) = 90 and the fill
                // is 94.05 wide.
                EXPECT_NEAR(fill->width(), track->width() * shown.value, 1e-6)
                    << qPrintable(file) << " " << when << " " << qPrintable(shown.label);
            }
            // Guards against passing because every slider was skipped.
            EXPECT_GT(drawn, 1) << qPrintable(file) << " " << when;
        };
        check("at first");

        // Every volume set to 45 elsewhere (a preset, the desktop): the thumbs go there.
        SoundViewModel::State set = fullState();
        // Devices without a volume stay without one, and the monitor's 0.4 and the speakers' 0.25
        // are left as they were, so the sliders do not all end at one value.
        for (AudioDevice& device : set.outputs)
            if (device.volume)
                device.volume = 0.45;
        for (AudioDevice& device : set.inputs)
            if (device.volume)
                device.volume = 0.45;
        sound.setState(set);
        QCoreApplication::processEvents();
        check("after the change");
        EXPECT_TRUE(messages.messages().isEmpty()) << qPrintable(messages.messages().join(QLatin1Char('\n')));
    }
}

// The texts that show under an item now.
QStringList shownTexts(QQuickItem* item)
{
    QStringList texts;
    for (QQuickItem* child : item->childItems()) {
        // A hidden item hides its children too, so the whole branch is skipped. The item passed in
        // is not itself tested.
        if (!child->isVisible())
            continue;
        // Matched by class name because the class is not part of Qt's public headers; types
        // derived from it in QML match as well.
        if (child->inherits("QQuickText"))
            texts.append(child->property("text").toString());
        texts.append(shownTexts(child));
    }
    return texts;
}

// A monitor's speakers are no output to choose: their mark stands in the outputs' radio column, and their
// heading starts left of the outputs' names, so they do not read as part of the output above them.
TEST(SoundViewsOnScreen, AMonitorsSpeakersStandApartFromTheOutputAbove)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    SoundViewModel sound { true };
    sound.setState(fullState());
    QmlMessages messages;
    const std::unique_ptr<QObject> view = soundView(engine, QStringLiteral("MenuSoundSection"), sound);
    ASSERT_TRUE(view);
    auto* root = qobject_cast<QQuickItem*>(view.get());
    root->setWidth(320);
    QCoreApplication::processEvents();
    const QList<QQuickItem*> marks = named(root, QStringLiteral("speakersMark"));
    const QList<QQuickItem*> radios = named(root, QStringLiteral("activeMark"));
    ASSERT_FALSE(marks.isEmpty());
    ASSERT_FALSE(radios.isEmpty());
    // Marks and radios sit at different depths, so their own x values cannot be compared; both are
    // mapped to the root first.
    const double radioX = radios.first()->mapToItem(root, QPointF(0, 0)).x();
    for (QQuickItem* mark : marks) {
        EXPECT_NEAR(mark->mapToItem(root, QPointF(0, 0)).x(), radioX, 0.5);
        EXPECT_NEAR(mark->width(), radios.first()->width(), 0.5);
    }
    EXPECT_TRUE(messages.messages().isEmpty()) << qPrintable(messages.messages().join(QLatin1Char('\n')));
}

TEST(SoundViewsOnScreen, ADevicesAsideStandsInParenthesesAfterItsName)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    SoundViewModel sound { true };
    sound.setState(fullState());
    QVariantMap speakers;
    // Found by name, so the test does not depend on the order in which the pane lists its rows.
    for (const QVariant& entry : sound.paneOutputs()) {
        if (entry.toMap().value(QStringLiteral("row")).value<AudioDeviceRow>().name
            == QLatin1String("Speakers"))
            speakers = entry.toMap();
    }
    ASSERT_FALSE(speakers.isEmpty());
    ASSERT_EQ(speakers.value(QStringLiteral("row")).value<AudioDeviceRow>().aside,
        QStringLiteral("player playing here"));

    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Panel/AudioDeviceRow.qml")));
    ASSERT_TRUE(component.isReady()) << qPrintable(component.errorString());
    QQuickWindow window;
    std::unique_ptr<QObject> view(component.createWithInitialProperties(
        { { QStringLiteral("sound"), QVariant::fromValue<QObject*>(&sound) },
            { QStringLiteral("entry"), speakers } }));
    auto* item = qobject_cast<QQuickItem*>(view.get());
    ASSERT_NE(item, nullptr) << qPrintable(component.errorString());
    // The narrow width leaves little room for both texts. Eliding changes what is drawn but not
    // the text property, so both must still be found whole. The window is never shown, which does
    // not affect an item's own visibility.
    for (const int width : { 400, 150 }) {
        item->setParentItem(window.contentItem());
        item->setWidth(width);
        QCoreApplication::processEvents();
        const QStringList texts = shownTexts(item);
        EXPECT_TRUE(texts.contains(QStringLiteral("Speakers")))
            << width << ' ' << qPrintable(texts.join(u'|'));
        EXPECT_TRUE(texts.contains(QStringLiteral("(player playing here)")))
            << width << ' ' << qPrintable(texts.join(u'|'));
        // contains() on a string list compares whole entries, so the text in parentheses does not
        // count as this one.
        EXPECT_FALSE(texts.contains(QStringLiteral("player playing here"))) << width;
    }
}
