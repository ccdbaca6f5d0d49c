#include "AppModel/AppModelFixture.h"
#include "Deck/ReleasedViews.h"
#include "Deck/ScrollEdges.h"
#include "Panel/LevelSliderDrag.h"
#include "Panel/MenuPanelPlacement.h"
#include "Panel/MenuPanelWindow.h"
#include "Panel/PanelViewModel.h"
#include "Panel/SoundViewFeed.h"
#include "Panel/SoundViewModel.h"
#include "Platform/Simulated/SimulatedScene.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace Lumivane;
using namespace Lumivane::Testing;

namespace {

QMutex warningsLock;
QStringList recordedWarnings;
QtMessageHandler previousHandler = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The offscreen platform cannot raise windows; that is not the views' fault.
    const bool platformNote = message.startsWith(QLatin1String("This plugin does not support"));
    if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) && !platformNote) {
        QMutexLocker lock(&warningsLock);
        recordedWarnings.append(message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

QStringList warnings()
{
    QMutexLocker lock(&warningsLock);
    return recordedWarnings;
}

// The simulated machine a newcomer sees, read once, with every QML warning recorded.
class MenuPanelQmlTest : public AppModelTest
{
protected:
    MenuPanelQmlTest()
    {
        recordedWarnings.clear();
        previousHandler = qInstallMessageHandler(recordWarnings);
        EXPECT_FALSE(SimulatedScene::apply(SimulatedScene::defaultScene(), platform).has_value());
        refresh();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        window->resize(400, 900);
        window->show();
    }

    ~MenuPanelQmlTest() override
    {
        qDeleteAll(objects);
        // The scene graph lets go of the items' textures at its next frame.
        window->grabWindow();
        window.reset();
        // Textures go with deferred deletes once their window is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qInstallMessageHandler(previousHandler);
        previousHandler = nullptr;
    }

    QQuickItem* load(const QString& file, const QVariantMap& properties)
    {
        QQmlComponent component(&engine, MenuPanelWindow::viewUrl(file));
        for (const QQmlError& error : component.errors())
            recordWarnings(QtWarningMsg, {}, error.toString());
        QObject* object = component.createWithInitialProperties(properties);
        if (!object)
            return nullptr;
        objects.append(object);
        auto* item = qobject_cast<QQuickItem*>(object);
        if (item)
            item->setParentItem(window->contentItem());
        settle();
        return item;
    }

    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            pumpEvents(10);
        }
    }

    QPoint at(QQuickItem* item, QPointF point) { return item->mapToScene(point).toPoint(); }

    // Where a slider's thumb and fill are drawn, and where they belong for a level: the thumb's
    // leading edge (W - 9) × level into the track, on a whole pixel, the fill W × level wide.
    struct Drawn
    {
        QQuickItem* track = nullptr;
        QQuickItem* thumb = nullptr;
        QQuickItem* fill = nullptr;

        double width() const { return track->width(); }
        bool shows(double level) const
        {
            return thumb->isVisible() && fill->isVisible()
                && std::abs(thumb->x() - std::round((width() - 9) * level)) < 1e-6
                && std::abs(fill->width() - width() * level) < 1e-6;
        }
        // The pointer over the thumb's centre for that level, in the slider's track.
        QPointF pointFor(double level) const { return { 4.5 + (width() - 9) * level, 12 }; }
    };
    static Drawn drawn(QQuickItem* slider)
    {
        return { named(slider, QStringLiteral("track")).value(0),
            named(slider, QStringLiteral("thumb")).value(0), named(slider, QStringLiteral("fill")).value(0) };
    }
    // Items of that name under an item, in drawing order.
    static QList<QQuickItem*> named(QQuickItem* item, const QString& name)
    {
        QList<QQuickItem*> found;
        for (QQuickItem* child : item->childItems()) {
            if (child->objectName() == name)
                found.append(child);
            found.append(named(child, name));
        }
        return found;
    }
    // The level sliders under an item, in drawing order.
    static QList<QQuickItem*> sliders(QQuickItem* item)
    {
        QList<QQuickItem*> found;
        for (QQuickItem* track : named(item, QStringLiteral("track")))
            found.append(track->parentItem());
        return found;
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>();
    QList<QObject*> objects;
};

// The panel's width: 320 points, or what its widest footer row needs to keep 24 points between its
// title and its key caps.
double panelWidth(QQuickItem* panel)
{
    double rows = 0;
    for (QQuickItem* child : panel->findChildren<QQuickItem*>()) {
        if (child->metaObject()->indexOfProperty("rowsWidth") >= 0)
            rows = child->property("rowsWidth").toDouble();
    }
    EXPECT_GT(rows, 0);
    return std::max(320.0, std::ceil(rows));
}

} // namespace

TEST_F(MenuPanelQmlTest, EveryViewLoadsWithoutAWarning)
{
    PanelViewModel panel(model());
    ASSERT_EQ(panel.cardCount(), 4);
    const QVariant panelObject = QVariant::fromValue<QObject*>(&panel);
    const QVariantMap card = panel.cards().at(0).toMap();
    const QList<std::pair<QString, QVariantMap>> files {
        { "MenuContent.qml", { { "panel", panelObject } } },
        { "MenuContent.qml", { { "panel", panelObject }, { "dark", true } } },
        { "DisplayCard.qml", { { "panel", panelObject }, { "card", card }, { "width", 320 } } },
        { "PresetGrid.qml", { { "panel", panelObject } } },
        { "MenuFooter.qml", { { "panel", panelObject } } },
        { "MenuRow.qml",
            { { "title", "Settings…" }, { "symbol", "gearshape" }, { "keys", QStringList { "⌘", "," } } } },
        { "MenuRule.qml", { { "width", 100 } } },
        { "NameWithAside.qml",
            { { "name", "Vantage 27" }, { "aside", "handled by the device" }, { "width", 80 } } },
        { "VaneSlider.qml", { { "label", "Brightness" }, { "symbol", "sun.max" }, { "width", 292 } } },
        { "InputSourceMenu.qml", { { "title", "Input source of LG Monitor" } } },
        { "MenuInputRow.qml", { { "loaded", false } } },
        { "PanelSymbol.qml", { { "symbol", "checkmark" } } },
        { "PanelLink.qml", { { "text", "Why?" } } },
        { "FocusRing.qml", {} },
    };
    for (const auto& [file, properties] : files)
        EXPECT_NE(load(file, properties), nullptr) << file.toStdString();
    EXPECT_EQ(warnings(), QStringList());
}

TEST_F(MenuPanelQmlTest, TheInputListOpensBelowItsButtonAsTallAsItsChoices)
{
    QVariantList choices;
    for (const auto& [value, text] :
        { std::pair { 15, "DisplayPort 1" }, { 17, "HDMI 1" }, { 18, "HDMI 2" } }) {
        choices.append(QVariantMap { { "value", value }, { "text", QString::fromLatin1(text) },
            { "symbol", QStringLiteral("display") } });
    }
    QQuickItem* menu = load(QStringLiteral("InputSourceMenu.qml"),
        { { "title", "Input source of LG Monitor" }, { "choices", choices }, { "selection", 15 },
            { "width", 200 }, { "height", 22 } });
    ASSERT_NE(menu, nullptr);
    QObject* list = nullptr;
    for (QObject* child : menu->findChildren<QObject*>()) {
        if (child->inherits("QQuickPopup"))
            list = child;
    }
    ASSERT_NE(list, nullptr);
    QMetaObject::invokeMethod(list, "open");
    settle();
    ASSERT_TRUE(list->property("opened").toBool() || list->property("visible").toBool());

    auto* drawn = list->property("background").value<QQuickItem*>();
    ASSERT_NE(drawn, nullptr);
    const QRectF box = drawn->mapRectToItem(menu, QRectF(0, 0, drawn->width(), drawn->height()));
    EXPECT_DOUBLE_EQ(box.top(), 22 + 2);
    EXPECT_DOUBLE_EQ(box.width(), 200);
    // The title line and a 24-point line per choice, inside a 1-point frame.
    const auto* content = list->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    EXPECT_GE(content->height(), 3 * 24 + 12);
    EXPECT_DOUBLE_EQ(box.height(), content->height() + 2);
    EXPECT_EQ(warnings(), QStringList());
}

TEST_F(MenuPanelQmlTest, ThePanelDrawsACardPerDisplayWithinItsWidth)
{
    PanelViewModel panel(model());
    QQuickItem* root
        = load(QStringLiteral("MenuContent.qml"), { { "panel", QVariant::fromValue<QObject*>(&panel) } });
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->width(), panelWidth(root));
    EXPECT_GT(root->height(), 400);
    // Removing every display shows the empty state instead, without a warning.
    for (const std::uint32_t number : { 101u, 102u, 103u, 1u })
        platform.simulatedDisplayList().removeDisplay(number);
    refresh();
    settle();
    EXPECT_EQ(panel.cardCount(), 0);
    EXPECT_EQ(warnings(), QStringList());
}

// Every item under `item` whose `property` reads `value`.
QList<QQuickItem*> itemsWith(QQuickItem* item, const char* property, const QVariant& value)
{
    QList<QQuickItem*> found;
    for (QQuickItem* child : item->childItems()) {
        if (child->property(property) == value)
            found.append(child);
        found.append(itemsWith(child, property, value));
    }
    return found;
}

// A row keeps 24 points between its title and its key caps; where the caps are wide (the desktop's
// modifier names), the panel widens rather than crowd them. Without keys it keeps its 320 points.
TEST_F(MenuPanelQmlTest, TheKeyCapsStandTwentyFourPointsAfterTheirTitle)
{
    for (const bool shortcutOn : { true, false }) {
        SCOPED_TRACE(shortcutOn);
        LumivaneSettings settings = model().settings();
        settings.darkModeShortcutOn = shortcutOn;
        model().setSettings(settings);
        PanelViewModel panel(model());
        QQuickItem* root
            = load(QStringLiteral("MenuContent.qml"), { { "panel", QVariant::fromValue<QObject*>(&panel) } });
        ASSERT_NE(root, nullptr);
        int rowsWithKeys = 0;
        for (QQuickItem* row : itemsWith(root, "hasKeys", true)) {
            if (!row->isVisible())
                continue;
            ++rowsWithKeys;
            const QString title = row->property("title").toString();
            const QList<QQuickItem*> titles = itemsWith(row, "text", title);
            ASSERT_EQ(titles.size(), 1) << title.toStdString();
            QQuickItem* caps = nullptr;
            for (QQuickItem* child : row->childItems()) {
                if (child->metaObject()->indexOfProperty("spaced") >= 0)
                    caps = child;
            }
            ASSERT_NE(caps, nullptr) << title.toStdString();
            const double titleEnd
                = titles.first()->mapToItem(row, QPointF(titles.first()->implicitWidth(), 0)).x();
            const double capsStart = caps->mapToItem(row, QPointF(0, 0)).x();
            EXPECT_GE(capsStart - titleEnd, 24) << title.toStdString();
            EXPECT_LE(capsStart + caps->width(), row->width() - 14 + 0.5) << title.toStdString();
        }
        EXPECT_EQ(rowsWithKeys, shortcutOn ? 3 : 2);
        if (!shortcutOn) {
            EXPECT_EQ(root->width(), 320);
        }
    }
    EXPECT_EQ(warnings(), QStringList());
}

TEST_F(MenuPanelQmlTest, ASliderReportsOnPressAndEveryMoveButNotOnRelease)
{
    LevelSliderDrag drag;
    QQuickItem* slider = load(QStringLiteral("VaneSlider.qml"),
        { { "label", "Brightness" }, { "width", 300 }, { "drag", QVariant::fromValue<QObject*>(&drag) },
            { "value", 0.5 } });
    ASSERT_NE(slider, nullptr);
    QSignalSpy reported(slider, SIGNAL(levelSet(double)));
    // The track starts after the symbol and the label and ends before the read-out.
    QTest::mousePress(window.get(), Qt::LeftButton, {}, at(slider, { 150, 12 }));
    QTest::mouseMove(window.get(), at(slider, { 180, 12 }));
    QTest::mouseMove(window.get(), at(slider, { 299, 12 }));
    EXPECT_EQ(drag.readout(), "100");
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, at(slider, { 299, 12 }));
    ASSERT_EQ(reported.size(), 3);
    EXPECT_LT(reported.at(0).at(0).toDouble(), reported.at(1).at(0).toDouble());
    EXPECT_EQ(reported.at(2).at(0).toDouble(), 1.0);
    // After the drag the stored level shows again.
    EXPECT_EQ(drag.readout(), "50");
    EXPECT_EQ(warnings(), QStringList());
}

TEST_F(MenuPanelQmlTest, ASlidersThumbAndFillFollowTheLevelHoweverItIsSet)
{
    LevelSliderDrag drag;
    QQuickItem* slider = load(QStringLiteral("VaneSlider.qml"),
        { { "label", "Brightness" }, { "width", 300 }, { "drag", QVariant::fromValue<QObject*>(&drag) },
            { "value", 0.5 } });
    ASSERT_NE(slider, nullptr);
    const Drawn thumb = drawn(slider);
    ASSERT_NE(thumb.track, nullptr);
    ASSERT_NE(thumb.thumb, nullptr);
    ASSERT_NE(thumb.fill, nullptr);
    ASSERT_GT(thumb.width(), 100);
    EXPECT_TRUE(thumb.shows(0.5));
    QSignalSpy reported(slider, SIGNAL(levelSet(double)));
    const auto last = [&] { return reported.last().at(0).toDouble(); };
    const auto adopt = [&] {
        slider->setProperty("value", last());
        settle();
    };

    // The owner stores another level.
    slider->setProperty("value", 0.25);
    settle();
    EXPECT_TRUE(thumb.shows(0.25));

    // A drag: the thumb under the pointer at once, the stored level again on release, the reported
    // one once the owner stores it.
    // (The pointer stands on whole pixels: the level under it is within a pixel's worth.)
    QTest::mousePress(window.get(), Qt::LeftButton, {}, at(thumb.track, thumb.pointFor(0.8)));
    EXPECT_NEAR(last(), 0.8, 0.01);
    EXPECT_TRUE(thumb.shows(last()));
    QTest::mouseMove(window.get(), at(thumb.track, thumb.pointFor(0.6)));
    EXPECT_NEAR(last(), 0.6, 0.01);
    EXPECT_TRUE(thumb.shows(last()));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, at(thumb.track, thumb.pointFor(0.6)));
    EXPECT_TRUE(thumb.shows(0.25));
    adopt();
    const double dragged = last();
    EXPECT_TRUE(thumb.shows(dragged));

    // Arrow keys on the focused slider.
    slider->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_TRUE(slider->hasActiveFocus());
    QTest::keyClick(window.get(), Qt::Key_Right);
    ASSERT_EQ(reported.size(), 3);
    adopt();
    EXPECT_TRUE(thumb.shows(dragged + 0.0625));
    QTest::keyClick(window.get(), Qt::Key_Down);
    adopt();
    EXPECT_TRUE(thumb.shows(dragged));

    // Not known: no thumb and no fill.
    slider->setProperty("value", QVariant());
    settle();
    EXPECT_FALSE(thumb.thumb->isVisible());
    EXPECT_FALSE(thumb.fill->isVisible());
    EXPECT_EQ(warnings(), QStringList());
}

// A long name keeps to one line inside its button, below its symbol, and shows whole in the tip.
TEST_F(MenuPanelQmlTest, APresetsLongNameIsCutShortInsideItsButtonAndWholeInItsTip)
{
    const DisplayRow first = model().rows().front();
    std::vector<Preset> presets;
    for (const char* name : { "Late Night Movie Marathon", "Day", "Evening" }) {
        Preset preset;
        preset.id = QUuid::createUuid();
        preset.name = QString::fromUtf8(name);
        preset.symbol = QStringLiteral("moon");
        preset.values[first.id()].brightness = 0.3;
        presets.push_back(preset);
    }
    model().setPresets(presets);
    PanelViewModel panel(model());
    QQuickItem* grid
        = load(QStringLiteral("PresetGrid.qml"), { { "panel", QVariant::fromValue<QObject*>(&panel) } });
    ASSERT_NE(grid, nullptr);
    const QList<QQuickItem*> names = named(grid, QStringLiteral("presetName"));
    ASSERT_EQ(names.size(), 3);
    QList<QObject*> tips;
    for (QQuickItem* name : names) {
        SCOPED_TRACE(name->property("text").toString().toStdString());
        // The button: the item that draws the name's column.
        QQuickItem* button = name->parentItem()->parentItem();
        tips.append(button->findChild<QObject*>(QStringLiteral("presetTip")));
        ASSERT_NE(tips.last(), nullptr);
        const QRectF inButton = name->mapRectToItem(button, QRectF(0, 0, name->width(), name->height()));
        EXPECT_EQ(name->property("lineCount").toInt(), 1);
        EXPECT_GE(inButton.top(), 0);
        EXPECT_LE(inButton.bottom(), button->height());
        EXPECT_LE(name->property("contentWidth").toDouble(), name->width() + 0.5);
        // The symbol stays inside the button, above the name.
        QQuickItem* symbol = name->parentItem()->childItems().first();
        EXPECT_GE(symbol->mapToItem(button, QPointF(0, 0)).y(), 0);
    }
    EXPECT_TRUE(names.at(0)->property("truncated").toBool());
    EXPECT_TRUE(
        tips.at(0)->property("text").toString().startsWith(QStringLiteral("Late Night Movie Marathon")))
        << tips.at(0)->property("text").toString().toStdString();
    EXPECT_FALSE(names.at(1)->property("truncated").toBool());
    EXPECT_FALSE(tips.at(1)->property("text").toString().startsWith(QStringLiteral("Day")));
    EXPECT_EQ(warnings(), QStringList());
}

TEST_F(MenuPanelQmlTest, ThePanelsThumbsFollowAPresetAndAReopening)
{
    std::optional<Preset> tapped;
    PanelHooks hooks;
    hooks.applyPreset = [&](const Preset& preset) { tapped = preset; };
    const DisplayRow first = model().rows().front();
    Preset evening;
    evening.id = QUuid::createUuid();
    evening.name = QStringLiteral("Evening");
    evening.values[first.id()].brightness = 0.45;
    evening.values[first.id()].contrast = 0.7;
    model().setPresets({ evening });
    MenuPanelWindow panelWindow(model(), hooks);
    panelWindow.showAt(QRect(600, 0, 24, 24));
    settle();
    const auto firstCard = [&] { return sliders(panelWindow.panel()).mid(0, 2); };
    ASSERT_EQ(firstCard().size(), 2);
    ASSERT_TRUE(first.brightness && first.contrast);
    EXPECT_TRUE(drawn(firstCard().at(0)).shows(*first.brightness));
    EXPECT_TRUE(drawn(firstCard().at(1)).shows(*first.contrast));

    panelWindow.viewModel().applyPreset(0);
    ASSERT_TRUE(tapped.has_value());
    QCoro::waitFor(model().apply(*tapped, false));
    settle();
    EXPECT_TRUE(drawn(firstCard().at(0)).shows(0.45));
    EXPECT_TRUE(drawn(firstCard().at(1)).shows(0.7));

    // A level set while the panel is closed shows when it opens again.
    panelWindow.hide();
    model().drag(PresetLevel::brightness, 0.2, first.id(), true, false);
    runUntil([&] { return model().drainingLevels().empty(); });
    panelWindow.showAt(QRect(600, 0, 24, 24));
    settle();
    EXPECT_TRUE(drawn(firstCard().at(0)).shows(0.2));
    EXPECT_EQ(warnings(), QStringList());
}

// The application's windows share one engine, which lets go of what a closed window took while the
// panel stays.
TEST_F(MenuPanelQmlTest, ThePanelOnTheSharedEngineOutlastsAnotherWindowGoing)
{
    ReleasedViews released(engine);
    const DisplayRow first = model().rows().front();
    ASSERT_TRUE(first.brightness.has_value());
    {
        MenuPanelWindow panelWindow(model(), {}, engine);
        EXPECT_EQ(panelWindow.view().engine(), &engine);
        panelWindow.showAt(QRect(600, 0, 24, 24));
        settle();
        ASSERT_FALSE(sliders(panelWindow.panel()).isEmpty());
        EXPECT_TRUE(drawn(sliders(panelWindow.panel()).front()).shows(*first.brightness));
        panelWindow.hide();

        QQmlComponent other(&engine);
        other.setData(
            "import QtQuick\nimport Lumivane.Panel\nWindow { width: 200; height: 100; visible: true }",
            QUrl(QStringLiteral("qrc:/qt/qml/Other.qml")));
        auto* otherWindow = qobject_cast<QQuickWindow*>(other.create());
        ASSERT_NE(otherWindow, nullptr);
        released.watch(otherWindow);
        delete otherWindow;
        runUntil([&] { return released.trims() == 1; });

        model().drag(PresetLevel::brightness, 0.3, first.id(), true, false);
        runUntil([&] { return model().drainingLevels().empty(); });
        panelWindow.showAt(QRect(600, 0, 24, 24));
        settle();
        ASSERT_FALSE(sliders(panelWindow.panel()).isEmpty());
        EXPECT_TRUE(drawn(sliders(panelWindow.panel()).front()).shows(0.3));
    }
    // The panel gone, the engine goes on making views.
    PanelViewModel panel(model());
    EXPECT_NE(load(QStringLiteral("MenuContent.qml"), { { "panel", QVariant::fromValue<QObject*>(&panel) } }),
        nullptr);
    EXPECT_EQ(warnings(), QStringList());
}

// What a control that takes the keyboard's focus is, for the tests to name it.
QString described(QQuickItem* item)
{
    const QString type = QString::fromLatin1(item->metaObject()->className());
    if (type.startsWith(QLatin1String("MenuRow")))
        return QStringLiteral("row ") + item->property("title").toString();
    if (type.startsWith(QLatin1String("PanelLink")))
        return QStringLiteral("link ") + item->property("text").toString();
    if (type.startsWith(QLatin1String("VaneSlider")) || type.startsWith(QLatin1String("SoundLevelSlider")))
        return QStringLiteral("slider ") + item->property("label").toString();
    if (item->metaObject()->indexOfProperty("preset") >= 0)
        return QStringLiteral("preset ") + item->property("preset").toMap().value("name").toString();
    if (item->parentItem()
        && QString::fromLatin1(item->parentItem()->metaObject()->className()).startsWith("AudioDeviceRow"))
        return QStringLiteral("device");
    if (!item->objectName().isEmpty())
        return item->objectName();
    return type;
}

TEST_F(MenuPanelQmlTest, TabReachesEveryControlAndEscapeClosesThePanel)
{
    SoundViewModel sound;
    const SoundViewFeed feed(model(), sound);
    Preset evening;
    evening.id = QUuid::createUuid();
    evening.name = QStringLiteral("Evening");
    evening.values[model().rows().front().id()].brightness = 0.45;
    model().setPresets({ evening });
    MenuPanelWindow panelWindow(model());
    panelWindow.setSound(&sound);
    panelWindow.showAt(QRect(600, 0, 24, 24));
    QQuickView& view = panelWindow.view();
    view.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    settle();

    // Round the whole focus chain once.
    QStringList reached;
    QList<QQuickItem*> chain;
    for (int press = 0; press < 100; ++press) {
        QTest::keyClick(&view, Qt::Key_Tab);
        QQuickItem* focused = view.activeFocusItem();
        ASSERT_NE(focused, nullptr);
        if (chain.contains(focused))
            break;
        chain.append(focused);
        reached.append(described(focused));
    }
    for (const QString& control : { QStringLiteral("slider Brightness"), QStringLiteral("preset Evening"),
             QStringLiteral("link Edit Presets"), QStringLiteral("soundSettingsLink"),
             QStringLiteral("device"), QStringLiteral("row Settings…"), QStringLiteral("row Quit Lumivane") })
        EXPECT_TRUE(std::any_of(
            reached.cbegin(), reached.cend(), [&](const QString& name) { return name.startsWith(control); }))
            << control.toStdString() << " not in " << reached.join(", ").toStdString();

    // Return on a focused row runs it, as a click does.
    QSignalSpy commands(&panelWindow, &MenuPanelWindow::commandRequested);
    for (int press = 0; press < 80 && !described(view.activeFocusItem()).startsWith("row Settings"); ++press)
        QTest::keyClick(&view, Qt::Key_Tab);
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands.at(0).at(0).value<MenuCommand>(), MenuCommand::openSettings);
    EXPECT_FALSE(panelWindow.isVisible());

    // Escape closes it, and nothing opens.
    panelWindow.showAt(QRect(600, 0, 24, 24));
    view.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(panelWindow.isVisible());
    EXPECT_EQ(commands.size(), 1);
    settle();
    EXPECT_EQ(warnings(), QStringList());
}

// The caps the footer shows beside Settings and Quit are the panel's keys: Ctrl+, closes the panel and
// opens Settings, Ctrl+Q quits.
TEST_F(MenuPanelQmlTest, TheKeysThePanelShowsDoWhatTheirRowsDo)
{
    MenuPanelWindow panelWindow(model());
    QSignalSpy commands(&panelWindow, &MenuPanelWindow::commandRequested);
    QQuickView& view = panelWindow.view();
    const struct
    {
        Qt::Key key;
        MenuCommand command;
        bool staysOpen;
    } cases[] = {
        { Qt::Key_Comma, MenuCommand::openSettings, false },
        { Qt::Key_Q, MenuCommand::quit, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.command));
        commands.clear();
        panelWindow.showAt(QRect(600, 0, 24, 24));
        view.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        settle();
        QTest::keyClick(&view, c.key, Qt::ControlModifier);
        ASSERT_EQ(commands.size(), 1);
        EXPECT_EQ(commands.at(0).at(0).value<MenuCommand>(), c.command);
        EXPECT_EQ(panelWindow.isVisible(), c.staysOpen);
        panelWindow.hide();
    }
    settle();
    EXPECT_EQ(warnings(), QStringList());
}

// On a short screen the list scrolls: a control that Tab reaches stands clear of the fades, the panel
// opens again at the top of its list, and the input list that opens comes into view.
TEST_F(MenuPanelQmlTest, TheListShowsWhatTheKeyboardAndTheInputListReach)
{
    SoundViewModel sound;
    const SoundViewFeed feed(model(), sound);
    PanelHooks hooks;
    // 560 for the panel once the icon's 24 and the gap under it are left free.
    hooks.mainScreenAvailableHeight = [] { return std::optional(588.0); };
    MenuPanelWindow panelWindow(model(), hooks);
    panelWindow.setSound(&sound);
    QQuickView& view = panelWindow.view();
    panelWindow.showAt(QRect(600, 0, 24, 24));
    view.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    settle();
    const QList<QQuickItem*> lists = named(panelWindow.panel(), QStringLiteral("panelList"));
    ASSERT_EQ(lists.size(), 1);
    QQuickItem* list = lists.first();
    auto* flick = list->property("flickable").value<QQuickItem*>();
    ASSERT_NE(flick, nullptr);
    ASSERT_GT(list->property("implicitHeight").toDouble(), list->height()) << "the list must scroll";
    const double cover = list->property("bottomCover").toDouble();
    EXPECT_GT(cover, 40);

    int inList = 0;
    for (int press = 0; press < 60; ++press) {
        QTest::keyClick(&view, Qt::Key_Tab);
        settle();
        QQuickItem* focused = view.activeFocusItem();
        ASSERT_NE(focused, nullptr);
        if (!list->isAncestorOf(focused))
            continue;
        ++inList;
        const QRectF box = focused->mapRectToItem(list, QRectF(0, 0, focused->width(), focused->height()));
        if (box.height() > list->height() - cover)
            continue;
        const bool moreBelow
            = flick->property("contentY").toDouble() - flick->property("originY").toDouble() + list->height()
            < flick->property("contentHeight").toDouble() - 1;
        EXPECT_GE(box.top(), -0.5) << described(focused).toStdString();
        if (moreBelow) {
            EXPECT_LE(box.bottom(), list->height() - cover + 0.5) << described(focused).toStdString();
        }
    }
    EXPECT_GT(inList, 3);

    // Scrolled, closed and opened again: at the top.
    flick->setProperty("contentY", 120);
    settle();
    panelWindow.hide();
    settle();
    panelWindow.showAt(QRect(600, 0, 24, 24));
    settle();
    EXPECT_EQ(flick->property("contentY").toDouble(), flick->property("originY").toDouble());

    // Input opens below the visible part: its list comes into view.
    QQuickItem* section = panelWindow.panel()->findChild<QQuickItem*>(QStringLiteral("soundSection"));
    ASSERT_NE(section, nullptr);
    section->setProperty("showsInput", true);
    settle();
    // As much of the input block as the room holds, from its header down.
    const double inputTop
        = section->mapToItem(list, QPointF(0, section->property("inputTop").toDouble())).y();
    EXPECT_GE(inputTop, 0);
    EXPECT_LT(inputTop, list->height() / 2) << "the input list is out of view";
    EXPECT_GT(flick->property("contentY").toDouble(), flick->property("originY").toDouble());
    EXPECT_EQ(warnings(), QStringList());
}

TEST_F(MenuPanelQmlTest, ThePanelFitsTheScreenWithEverySectionOpen)
{
    SoundViewModel sound;
    const SoundViewFeed feed(model(), sound);
    for (const double available : { 1050.0, 740.0, 600.0 }) {
        PanelHooks hooks;
        hooks.mainScreenAvailableHeight = [available] { return std::optional(available); };
        MenuPanelWindow panelWindow(model(), hooks);
        panelWindow.setSound(&sound);
        panelWindow.showAt(QRect(600, 0, 24, 24));
        settle();
        QQuickItem* section = panelWindow.panel()->findChild<QQuickItem*>(QStringLiteral("soundSection"));
        ASSERT_NE(section, nullptr);
        section->setProperty("showsInput", true);
        settle();
        EXPECT_LE(panelWindow.panel()->height(), available) << available;
        EXPECT_LE(panelWindow.view().height(), available) << available;
        // The list scrolls inside the room left.
        const QList<QQuickItem*> lists = named(panelWindow.panel(), QStringLiteral("panelList"));
        ASSERT_EQ(lists.size(), 1);
        EXPECT_GT(lists.first()->property("implicitHeight").toDouble(), lists.first()->height()) << available;
    }
    EXPECT_EQ(warnings(), QStringList());
}

// Opened from an icon in a bar along the screen's top, with the input list open: the panel stays under
// the icon, clear of the bar, and inside the screen's usable area, however much the list holds.
TEST_F(MenuPanelQmlTest, ThePanelNeverCoversTheTrayItOpenedFrom)
{
    SoundViewModel sound;
    const SoundViewFeed feed(model(), sound);
    MenuPanelWindow panelWindow(model());
    panelWindow.setSound(&sound);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect icon(available.right() - 60, available.top(), 24, 24);
    panelWindow.showAt(icon);
    settle();
    QQuickItem* section = panelWindow.panel()->findChild<QQuickItem*>(QStringLiteral("soundSection"));
    ASSERT_NE(section, nullptr);
    section->setProperty("showsInput", true);
    settle();
    const QRect panel = panelWindow.view().geometry();
    EXPECT_GE(panel.top(), icon.bottom() + 1 + MenuPanelPlacement::gap);
    EXPECT_TRUE(available.contains(panel))
        << panel.y() << " " << panel.height() << " in " << available.height();
    EXPECT_EQ(warnings(), QStringList());
}

TEST_F(MenuPanelQmlTest, AnInactiveSliderTakesNoDragButItsSymbolButtonWorks)
{
    LevelSliderDrag drag;
    QQuickItem* slider = load(QStringLiteral("VaneSlider.qml"),
        { { "label", "Muted" }, { "width", 300 }, { "drag", QVariant::fromValue<QObject*>(&drag) },
            { "value", 0.5 }, { "active", false }, { "symbolAction", true } });
    ASSERT_NE(slider, nullptr);
    QSignalSpy reported(slider, SIGNAL(levelSet(double)));
    QSignalSpy clicked(slider, SIGNAL(symbolClicked()));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, at(slider, { 150, 12 }));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, at(slider, { 7, 12 }));
    EXPECT_EQ(reported.size(), 0);
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_EQ(drag.readout(), "50");
}

TEST_F(MenuPanelQmlTest, TheWindowRefreshesOnShowingAndClosesBeforeACommand)
{
    MenuPanelWindow panelWindow(model());
    ASSERT_NE(panelWindow.panel(), nullptr);
    QSignalSpy commands(&panelWindow, &MenuPanelWindow::commandRequested);
    QSignalSpy urls(&panelWindow, &MenuPanelWindow::urlRequested);
    QSignalSpy refreshes(&model(), &AppModel::refreshRunFinished);

    panelWindow.showAt(QRect(600, 0, 24, 24));
    EXPECT_TRUE(panelWindow.isVisible());
    EXPECT_TRUE(runUntil([&] { return refreshes.size() == 1; }));
    EXPECT_EQ(panelWindow.view().width(), panelWidth(panelWindow.panel()));

    panelWindow.viewModel().run(int(MenuCommand::openSettings));
    EXPECT_FALSE(panelWindow.isVisible());
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands.at(0).at(0).value<MenuCommand>(), MenuCommand::openSettings);

    panelWindow.toggleAt(QRect(600, 0, 24, 24));
    EXPECT_TRUE(panelWindow.isVisible());
    panelWindow.viewModel().run(int(MenuCommand::openKeysSettings));
    EXPECT_FALSE(panelWindow.isVisible());
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(urls.at(0).at(0).toUrl(), QUrl("lumivane://settings/keys"));

    panelWindow.toggleAt(QRect(600, 0, 24, 24));
    panelWindow.toggleAt(QRect(600, 0, 24, 24));
    EXPECT_FALSE(panelWindow.isVisible());
    runUntil([&] { return refreshes.size() == 3; });
    EXPECT_EQ(warnings(), QStringList());
}

TEST_F(MenuPanelQmlTest, TheSoundSectionIsMadeAfreshAtEachOpeningAndLeadsToTheSoundPane)
{
    SoundViewModel sound;
    const SoundViewFeed feed(model(), sound);
    MenuPanelWindow panelWindow(model());
    panelWindow.setSound(&sound);
    QSignalSpy refreshes(&sound, &SoundViewModel::refreshRequested);
    QSignalSpy commands(&panelWindow, &MenuPanelWindow::commandRequested);
    const auto section
        = [&] { return panelWindow.panel()->findChild<QQuickItem*>(QStringLiteral("soundSection")); };
    EXPECT_EQ(section(), nullptr);

    panelWindow.showAt(QRect(600, 0, 24, 24));
    ASSERT_NE(section(), nullptr);
    EXPECT_EQ(refreshes.size(), 1);
    EXPECT_FALSE(section()->property("showsInput").toBool());
    section()->setProperty("showsInput", true);

    panelWindow.hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(section(), nullptr);
    panelWindow.showAt(QRect(600, 0, 24, 24));
    ASSERT_NE(section(), nullptr);
    EXPECT_EQ(refreshes.size(), 2);
    // Folded again on the new opening.
    EXPECT_FALSE(section()->property("showsInput").toBool());

    // "Sound Settings…": the panel closes, then the sound pane opens.
    QMetaObject::invokeMethod(section(), "openSound");
    EXPECT_FALSE(panelWindow.isVisible());
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands.at(0).at(0).value<MenuCommand>(), MenuCommand::openSound);
    settle();
    EXPECT_EQ(warnings(), QStringList());
}

namespace {

// The panel's list and its scroll view.
struct PanelList
{
    QQuickItem* list = nullptr;
    QQuickItem* flick = nullptr;

    double contentY() const { return flick->property("contentY").toDouble(); }
    // Scrolls so that the item's top stands at `at` in the list.
    void bring(QQuickItem* item, double at) const
    {
        const double top
            = item->mapToItem(flick->property("contentItem").value<QQuickItem*>(), QPointF()).y();
        flick->setProperty("contentY", std::max(0.0, std::round(top - at)));
    }
};

PanelList panelList(QQuickItem* panel)
{
    PanelList found;
    for (QQuickItem* item : panel->findChildren<QQuickItem*>()) {
        if (item->objectName() == QLatin1String("panelList"))
            found.list = item;
    }
    if (found.list)
        found.flick = found.list->property("flickable").value<QQuickItem*>();
    return found;
}

// The visible items of a QML type under an item, in drawing order.
QList<QQuickItem*> ofType(QQuickItem* item, const char* type)
{
    QList<QQuickItem*> found;
    for (QQuickItem* child : item->childItems()) {
        if (QString::fromLatin1(child->metaObject()->className()).startsWith(QLatin1String(type))
            && child->isVisible())
            found.append(child);
        found.append(ofType(child, type));
    }
    return found;
}

// How many pixels two pictures of one size differ in, and the first of them.
struct Difference
{
    int pixels = 0;
    QPoint first;
};

Difference difference(const QImage& one, const QImage& other)
{
    Difference found;
    if (one.size() != other.size())
        return { -1, {} };
    const QImage a = one.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = other.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y) && found.pixels++ == 0)
                found.first = QPoint(x, y);
        }
    }
    return found;
}

void keepPicture(const QImage& picture, const QString& name)
{
    const QString folder = qEnvironmentVariable("LUMIVANE_TEST_PICTURES");
    if (!folder.isEmpty())
        picture.save(QStringLiteral("%1/%2.png").arg(folder, name));
}

} // namespace

// The panel as the application has it: the sound section under the displays and a screen that leaves
// room for part of the list only.
class PanelDrawingTest : public MenuPanelQmlTest
{
protected:
    PanelDrawingTest()
    {
        hooks.mainScreenAvailableHeight = [] { return std::optional(588.0); };
    }

    std::unique_ptr<MenuPanelWindow> open()
    {
        auto panelWindow = std::make_unique<MenuPanelWindow>(model(), hooks);
        panelWindow->setSound(&sound);
        panelWindow->showAt(anchor);
        return panelWindow;
    }

    // The window drawn again whole, as when it is first shown: a change of its size repaints all of it.
    static QImage drawnAfresh(QQuickView& view)
    {
        const QSize size = view.size();
        view.resize(size + QSize(1, 0));
        view.grabWindow();
        view.resize(size);
        return view.grabWindow();
    }

    // What the window shows now, and how it differs from the window drawn again whole.
    static Difference leftOver(QQuickView& view, const QString& name)
    {
        const QImage shown = view.grabWindow();
        const QImage whole = drawnAfresh(view);
        keepPicture(shown, name);
        keepPicture(whole, name + QStringLiteral("-whole"));
        return difference(shown, whole);
    }

    SoundViewModel sound;
    const SoundViewFeed feed { model(), sound };
    PanelHooks hooks;
    const QRect anchor { 600, 0, 24, 24 };
};

// Scrolled so that a display's row of buttons stands mid-list, closed by its Why? and opened again at the
// top of the list, where that row lies under the "More below" cue: the panel shows nothing of the row
// where it stood, as a panel drawn afresh shows.
TEST_F(PanelDrawingTest, APanelOpenedAgainShowsWhatAFreshOneShows)
{
    double room = 744;
    hooks.mainScreenAvailableHeight = [&room] { return std::optional(room); };
    // The display that takes no commands says so once the opening's check of the displays has ended.
    const auto whyLink = [](QQuickItem* panel) {
        QQuickItem* found = nullptr;
        runUntil([&] {
            for (QQuickItem* link : ofType(panel, "PanelLink")) {
                if (link->property("text").toString() == QLatin1String("Why?"))
                    found = link;
            }
            return found != nullptr;
        });
        return found;
    };
    // The top of the row of buttons in the list, and the band of the panel's colour under the cue.
    const auto measure = [](const PanelList& list, QQuickItem* why) {
        QQuickItem* const content = list.flick->property("contentItem").value<QQuickItem*>();
        auto* const fade = list.list->findChild<QQuickItem*>(QStringLiteral("bottomFade"));
        const double band = fade ? fade->height() - list.list->property("fadeHeight").toDouble() : 0;
        return std::pair(why->parentItem()->mapToItem(content, QPointF()).y(), band);
    };
    {
        // A room that leaves the row of buttons just under the band when the list is at its top.
        const std::unique_ptr<MenuPanelWindow> measured = open();
        settle();
        const PanelList list = panelList(measured->panel());
        ASSERT_NE(list.flick, nullptr);
        QQuickItem* const why = whyLink(measured->panel());
        ASSERT_NE(why, nullptr) << "no display that cannot be set";
        const auto [rowTop, band] = measure(list, why);
        ASSERT_GT(band, 10);
        room += rowTop + band - 2 - list.list->height();
    }
    const std::unique_ptr<MenuPanelWindow> panelWindow = open();
    settle();
    const PanelList list = panelList(panelWindow->panel());
    QQuickItem* const why = whyLink(panelWindow->panel());
    ASSERT_NE(why, nullptr);
    const auto [rowTop, band] = measure(list, why);
    ASSERT_NEAR(list.list->height(), rowTop + band - 2, 0.5);
    QQuickItem* const buttons = why->parentItem();

    list.bring(buttons, list.list->height() / 2);
    settle();
    ASSERT_GT(list.contentY(), 0);
    keepPicture(panelWindow->view().grabWindow(), QStringLiteral("panel-scrolled"));

    QSignalSpy explained(panelWindow.get(), &MenuPanelWindow::displaySettingsRequested);
    QMetaObject::invokeMethod(why, "clicked");
    ASSERT_EQ(explained.size(), 1);
    ASSERT_FALSE(panelWindow->isVisible());
    settle();
    panelWindow->showAt(anchor);
    settle();
    ASSERT_EQ(list.contentY(), 0);

    // Once the fades have gone with the scroll position.
    ASSERT_TRUE(runUntil([&] { return !list.list->property("edges").value<ScrollEdges>().above; }));
    settle();
    const Difference left = leftOver(panelWindow->view(), QStringLiteral("panel-reopened"));
    EXPECT_EQ(left.pixels, 0) << "pixels left over, the first at " << left.first.x() << "," << left.first.y();
    EXPECT_EQ(warnings(), QStringList());
}

// A wheel turned over the list: what moved is drawn where it now is, with nothing left where it was, the
// slider's thumbs included.
TEST_F(PanelDrawingTest, AScrolledListShowsWhatAFreshOneShowsThere)
{
    const std::unique_ptr<MenuPanelWindow> panelWindow = open();
    settle();
    const PanelList list = panelList(panelWindow->panel());
    ASSERT_NE(list.flick, nullptr);
    QQuickView& view = panelWindow->view();
    view.grabWindow();
    const QPointF over = list.list->mapToScene(QPointF(list.list->width() / 2, list.list->height() / 2));
    for (const int notches : { -1, -1, 1 }) {
        QWheelEvent wheel(over, view.mapToGlobal(over), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &wheel);
        // Drawn at every step of the way, as a screen is.
        ASSERT_TRUE(runUntil([&] {
            view.grabWindow();
            return !list.flick->property("moving").toBool();
        }));
    }
    ASSERT_GT(list.contentY(), 0);
    const Difference left = leftOver(view, QStringLiteral("panel-wheeled"));
    EXPECT_EQ(left.pixels, 0) << "pixels left over, the first at " << left.first.x() << "," << left.first.y();
    EXPECT_EQ(warnings(), QStringList());
}

// With content above and below, the fades and the "More below" cue stand inside the panel's border: its
// side columns are the border's colour all the way down.
TEST_F(PanelDrawingTest, TheFadesStayInsideThePanelsBorder)
{
    const std::unique_ptr<MenuPanelWindow> panelWindow = open();
    settle();
    const PanelList list = panelList(panelWindow->panel());
    ASSERT_NE(list.flick, nullptr);
    list.flick->setProperty("contentY", 60);
    // Both fades in whole.
    const auto opacity = [&](const char* name) {
        QQuickItem* fade = list.list->findChild<QQuickItem*>(QString::fromLatin1(name));
        return fade ? fade->opacity() : -1;
    };
    ASSERT_TRUE(runUntil([&] { return opacity("topFade") == 1 && opacity("bottomFade") == 1; }));
    const QImage picture = panelWindow->view().grabWindow();
    keepPicture(picture, QStringLiteral("panel-fades"));
    ASSERT_TRUE(list.list->property("edges").value<ScrollEdges>().above);
    ASSERT_TRUE(list.list->property("edges").value<ScrollEdges>().below);
    const QRgb border = picture.pixel(0, picture.height() - 2);
    const int top = int(list.list->mapToScene(QPointF()).y());
    const int bottom = top + int(list.list->height());
    int covered = 0;
    for (int y = top; y < bottom; ++y) {
        covered += picture.pixel(0, y) == border ? 0 : 1;
        covered += picture.pixel(picture.width() - 1, y) == border ? 0 : 1;
    }
    EXPECT_EQ(covered, 0) << "of " << 2 * (bottom - top) << " border pixels beside the list";
    EXPECT_EQ(warnings(), QStringList());
}

// The slider clicked is the one the arrow keys move: a display's Brightness reached with Tab, another
// display's Contrast clicked, Left moves that Contrast. A sound slider clicked takes the keys too.
TEST_F(PanelDrawingTest, ASliderClickedTakesTheKeys)
{
    const std::unique_ptr<MenuPanelWindow> panelWindow = open();
    QQuickView& view = panelWindow->view();
    view.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    settle();
    const QList<QQuickItem*> levels = sliders(panelWindow->panel());
    QList<QQuickItem*> displays;
    QQuickItem* sound = nullptr;
    for (QQuickItem* slider : levels) {
        if (QString::fromLatin1(slider->metaObject()->className())
                .startsWith(QLatin1String("SoundLevelSlider")))
            sound = sound ? sound : slider;
        else
            displays.append(slider);
    }
    ASSERT_GE(displays.size(), 4);
    ASSERT_NE(sound, nullptr);
    QQuickItem* brightness = displays.at(0);
    QQuickItem* contrast = displays.at(3);
    ASSERT_EQ(brightness->property("label").toString(), QStringLiteral("Brightness"));
    ASSERT_EQ(contrast->property("label").toString(), QStringLiteral("Contrast"));
    const auto shown = [](QQuickItem* slider) {
        return slider->property("drag").value<QObject*>()->property("shown").toDouble();
    };

    for (int press = 0; press < 40 && view.activeFocusItem() != brightness; ++press)
        QTest::keyClick(&view, Qt::Key_Tab);
    ASSERT_EQ(view.activeFocusItem(), brightness);
    const double brightnessBefore = shown(brightness);

    const PanelList list = panelList(panelWindow->panel());
    list.bring(contrast, 40);
    settle();
    const Drawn track = drawn(contrast);
    QTest::mouseClick(&view, Qt::LeftButton, {}, at(track.track, track.pointFor(0.25)));
    settle();
    EXPECT_EQ(view.activeFocusItem(), contrast);
    const double clicked = shown(contrast);
    EXPECT_NEAR(clicked, 0.25, 0.02);
    QTest::keyClick(&view, Qt::Key_Left);
    settle();
    EXPECT_NEAR(shown(contrast), clicked - 0.0625, 1e-6);
    EXPECT_DOUBLE_EQ(shown(brightness), brightnessBefore);

    list.bring(sound, 40);
    settle();
    const Drawn soundTrack = drawn(sound);
    QTest::mouseClick(&view, Qt::LeftButton, {}, at(soundTrack.track, soundTrack.pointFor(0.5)));
    settle();
    EXPECT_EQ(view.activeFocusItem(), sound);
    EXPECT_EQ(warnings(), QStringList());
}
