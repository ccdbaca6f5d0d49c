/*
 * Draws the General pane and its menu control in real QML windows, sends them mouse and key
 * events, and checks what the C++ models and the drawn items then say. The fixture's show() builds
 * a window around a snippet of QML and hands the model in as `target`; showPane() uses an empty
 * window of that kind and puts the pane's page into it. One test draws nothing and asks the
 * settings view model for its guide lines instead. Time is a virtual clock that stands still until
 * a test moves it. QML faults reach the tests only as recorded warnings, so each test that opens a
 * window also expects that list to be empty.
 */
#include "AppModel/AppModel.h"
#include "Deck/Appearance.h"
#include "Deck/SavedToast.h"
#include "Lumivane/AppTestSupport.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/LogLock.h"
#include "LumivaneCore/Notifications.h"
#include "LumivaneCore/OwnerAuthenticator.h"
#include "Settings/GeneralPane.h"
#include "Settings/SettingsModelFixture.h"
#include "Settings/SettingsView.h"
#include "Settings/VanesMenu.h"
#include "Simulated/SimulatedOwnerCheck.h"
#include "Simulated/SimulatedPlatform.h"
#include "common/QtWarnings.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace Lumivane {
namespace {

using Testing::qmlWarnings;
// Made for each test, so that it reports only what that test caused.
using Testing::warningsRecorder;

// A window around one view, with the view's required object handed in as `target`.
QByteArray windowAround(const QByteArray& view)
{
    // `target` is a required property, so creation fails unless it is given a value; show()
    // therefore passes it even when it is null. `escapes` counts the Escape presses that reach the
    // window's own shortcut, which lets a test tell whether an open list kept the key to itself.
    return "import QtQuick\nimport Deck\nimport Lumivane.Settings\n"
           "Window {\n"
           "    required property QtObject target\n"
           "    width: 640; height: 900; visible: true\n"
           "    color: Deck.paletteFor(Deck.dark).bezel\n"
           "    property int escapes: 0\n"
           "    Shortcut { sequence: \"Escape\"; onActivated: escapes += 1 }\n"
        + view + "\n}\n";
}

// The base fixture is constructed first, so the clock that `toast` takes from `platform` already
// exists when the members here are made.
class GeneralPaneViewTest : public Testing::SettingsModelFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        platform.virtualClock().setAutoAdvance(false);
        // The list of warnings is shared by the whole program, so it is emptied before this test's
        // recorder starts to fill it.
        qmlWarnings.clear();
        warningsRecorder.emplace();
        // Lets the engine find the Deck and Lumivane.Settings modules that windowAround() imports;
        // they are built into the program's resources under this path.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    void TearDown() override
    {
        // The window goes first, while the engine and the warnings recorder that its items may
        // still use are alive.
        window.reset();
        // The stamp's hide ends, so that nothing waits when the test goes.
        platform.virtualClock().advance(std::chrono::seconds(2));
        Testing::drainEvents();
        warningsRecorder.reset();
        qunsetenv("LUMIVANE_SUPPORT_DIR");
        // The shared appearance outlives the test, and the light and dark test ends with it dark,
        // so it is put back for whatever runs next.
        Appearance::shared().setDark(false);
    }

    // Makes the window and waits until it can take input. The fixture keeps ownership, and a
    // second call replaces the window of the first, so pointers into the old one must not be used
    // afterwards. Failures are EXPECTs because an ASSERT cannot stand in a function that returns a
    // value; callers have to check for null themselves.
    QQuickWindow* show(const QByteArray& view, QObject* target)
    {
        QQmlComponent component(&engine);
        component.setData(windowAround(view), QUrl(QStringLiteral("qrc:/test/Window.qml")));
        window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
            { { QStringLiteral("target"), QVariant::fromValue(target) } })));
        EXPECT_NE(window, nullptr) << component.errorString().toStdString();
        if (window) {
            // Keys and shortcuts go to the active window only, so a test that typed before this
            // wait had ended could lose its key presses.
            window->requestActivate();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
        return window.get();
    }

    // The General pane's own file made with its model, in an empty window.
    QQuickItem* showPane(GeneralPane& pane)
    {
        if (!show("", nullptr))
            return nullptr;
        QQmlComponent component(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Settings/GeneralPane.qml")));
        auto* page = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            { { QStringLiteral("pane"), QVariant::fromValue(static_cast<QObject*>(&pane)) } }));
        EXPECT_NE(page, nullptr) << component.errorString().toStdString();
        if (page) {
            // The two parents do different work: setParent() makes the window own the page, so
            // that both go together, and setParentItem() puts the page into the drawn scene.
            // Without the second nothing would be shown or clickable.
            page->setParent(window.get());
            page->setParentItem(window->contentItem());
            // Only the width is given. The height follows from the page's own layout, which is why
            // the tests wait for it to pass 600 before they look at positions.
            page->setWidth(600);
        }
        return page;
    }

    SavedToast toast { platform.virtualClock() };
    QQmlEngine engine;
    // Declared after the engine, so that it would be destroyed before it even if TearDown() had
    // not dropped it.
    std::unique_ptr<QQuickWindow> window;
};

TEST_F(GeneralPaneViewTest, TheMenuOpensOnAClickChoosesWithTheKeysAndClosesOnEscape)
{
    VanesMenu menu(platform.virtualClock());
    menu.setTitle(QStringLiteral("Keep"));
    menu.setChoices({
        { 7, QStringLiteral("1 week"), QStringLiteral("calendar") },
        { 30, QStringLiteral("30 days"), QStringLiteral("calendar") },
        { 90, QStringLiteral("90 days"), QStringLiteral("calendar") },
    });
    // The selection is a value and not a row number: 30 stands in row 1, so the list opens with
    // row 1 highlighted, Down moves to row 2 and Return writes 90. It is set before the spy is
    // made, so it cannot count as a write.
    menu.setSelection(30);
    QSignalSpy written(&menu, &VanesMenu::selectionWritten);
    QQuickWindow* shown
        = show("VanesMenu { objectName: \"menu\"; x: 20; y: 20; width: 170; menu: target }", &menu);
    ASSERT_NE(shown, nullptr);
    auto* button = shown->findChild<QQuickItem*>(QStringLiteral("menu"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->width(), 170);
    EXPECT_GE(button->height(), 28);
    // Synthesized clicks take window coordinates, so the button's centre is mapped out of its own.
    // The point is used for every later opening too.
    const QPoint face = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();

    QTest::mouseClick(shown, Qt::LeftButton, {}, face);
    EXPECT_TRUE(menu.isPresented());
    // isPresented() is read straight after the click, but the highlight and the keys wait until
    // the pending events have run and the list has caught up.
    Testing::drainEvents();
    EXPECT_EQ(menu.list()->highlighted(), 1);
    QTest::keyClick(shown, Qt::Key_Down);
    EXPECT_EQ(menu.list()->highlighted(), 2);
    QTest::keyClick(shown, Qt::Key_Return);
    // An ASSERT, because the next line reads the first write and would run past the end of an
    // empty spy.
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written.at(0).at(0), QVariant(90));
    EXPECT_FALSE(menu.isPresented());
    EXPECT_EQ(menu.currentLabel(), QStringLiteral("90 days"));

    // Escape closes the list without choosing; so does a press outside it.
    QTest::mouseClick(shown, Qt::LeftButton, {}, face);
    ASSERT_TRUE(menu.isPresented());
    Testing::drainEvents();
    // Moves the highlight off the chosen 90 first. If Escape took the highlighted row instead of
    // dropping it, a second write would show up below.
    QTest::keyClick(shown, Qt::Key_Up);
    QTest::keyClick(shown, Qt::Key_Escape);
    Testing::drainEvents();
    EXPECT_FALSE(menu.isPresented());
    EXPECT_EQ(shown->property("escapes").toInt(), 0)
        << "the window's own Escape waits while the list is open";
    QTest::mouseClick(shown, Qt::LeftButton, {}, face);
    ASSERT_TRUE(menu.isPresented());
    Testing::drainEvents();
    // Near the bottom right corner of the 640 by 900 window, far from the list that opens by the
    // button at 20, 20.
    QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(600, 880));
    Testing::drainEvents();
    EXPECT_FALSE(menu.isPresented());
    // Still the one write from the Return key, after two openings that were dismissed in different
    // ways.
    EXPECT_EQ(written.size(), 1);
    EXPECT_EQ(menu.selection(), QVariant(90));

    // A click on a row chooses it.
    QTest::mouseClick(shown, Qt::LeftButton, {}, face);
    Testing::drainEvents();
    auto* popup = shown->findChild<QObject*>(QStringLiteral("choicesPopup"));
    ASSERT_NE(popup, nullptr);
    // The popup is found as a plain QObject; the item that can be measured and mapped to the
    // window is its contentItem.
    auto* list = qvariant_cast<QQuickItem*>(popup->property("contentItem"));
    ASSERT_NE(list, nullptr);
    // The button is only 170 wide, so this width comes from the list's own minimum and not from
    // the button.
    EXPECT_EQ(list->width(), 220) << "never narrower than 220";
    EXPECT_GE(list->height(), 30);
    // 13 down from the list's top edge lies within the first row, whose value is 7, so the second
    // write has to carry 7.
    const QPoint firstRow = list->mapToScene(QPointF(40, 5 + 8)).toPoint();
    QTest::mouseClick(shown, Qt::LeftButton, {}, firstRow);
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written.at(1).at(0), QVariant(7));
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

// With one choice there is nothing to pick, so neither a click nor Return may open the list or
// write the selection, even though the same control opens on both a click and a longer list in the
// test above.
TEST_F(GeneralPaneViewTest, ASingleChoiceIsPlainTextThatNeverOpens)
{
    VanesMenu menu(platform.virtualClock());
    menu.setChoices({ { 1, QStringLiteral("Only"), QString() } });
    QSignalSpy written(&menu, &VanesMenu::selectionWritten);
    QQuickWindow* shown = show("VanesMenu { objectName: \"menu\"; x: 20; y: 20; width: 170; menu: target;"
                               " onlyChoiceNote: \"Nothing else to choose.\"; onlyChoiceLink: \"Why\" }",
        &menu);
    ASSERT_NE(shown, nullptr);
    auto* item = shown->findChild<QQuickItem*>(QStringLiteral("menu"));
    ASSERT_NE(item, nullptr);
    // Aims near the top of the control, at the choice itself, and not at the note and link below
    // it.
    QTest::mouseClick(shown, Qt::LeftButton, {}, item->mapToScene(QPointF(20, 10)).toPoint());
    QTest::keyClick(shown, Qt::Key_Return);
    EXPECT_FALSE(menu.isPresented());
    EXPECT_EQ(written.size(), 0);
    EXPECT_GT(item->height(), 28) << "the note and the link stand under the choice";
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

// Where no tray icon has a menu with Quit, the pane offers it, naming Ctrl+Q; a click asks to quit.
TEST_F(GeneralPaneViewTest, WithoutATrayTheCardOfWhereItShowsUpOffersQuit)
{
    for (const bool tray : { true, false }) {
        SCOPED_TRACE(tray);
        GeneralPane pane(model, toast, platform, lock, platform.virtualClock());
        // The pane asks through this function instead of being told once. The lambda refers to the
        // loop's variable, which is safe to read here because the pane ends with the same round.
        pane.setTrayShown([&tray] { return tray; });
        pane.appear();
        QSignalSpy quits(&pane, &GeneralPane::quitRequested);
        QQuickItem* page = showPane(pane);
        ASSERT_NE(page, nullptr);
        // The row and its button exist in both rounds, so both must be found; only the row's
        // visibility depends on the tray.
        auto* row = page->findChild<QQuickItem*>(QStringLiteral("quitRow"));
        auto* button = page->findChild<QQuickItem*>(QStringLiteral("quitButton"));
        ASSERT_NE(row, nullptr);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->height() > 600; }));
        EXPECT_EQ(row->isVisible(), !tray);
        EXPECT_EQ(pane.presenceCaption(),
            tray ? QStringLiteral("The tray icon stays either way.")
                 : QStringLiteral("This desktop shows no tray: start Lumivane again to open Settings."));
        if (!tray) {
            EXPECT_EQ(button->property("text").toString(), QStringLiteral("Quit Lumivane"));
            EXPECT_TRUE(pane.quitNote().contains(QStringLiteral("Ctrl+Q")));
            EXPECT_GT(button->width(), 0);
            // Mapped after the wait for the height, when the cards have taken their places; a
            // point taken earlier could miss the button.
            const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
            QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
            EXPECT_TRUE(QTest::qWaitFor([&] { return quits.count() == 1; }));
        }
        // Closed before the warnings are read and while the pane still lives, so warnings from
        // taking the page down count too and no binding is left with a pane that has gone.
        window.reset();
        EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
    }
}

// The page guide beside General speaks of the tray only where the desktop shows one, and says so again
// when the pane finds the tray gone or back.
TEST_F(GeneralPaneViewTest, TheGuideNamesTheTrayOnlyWhereThereIsOne)
{
    bool tray = false;
    // Makes a model for the General pane only, owned by the parent it is given, and null for the
    // others. The pane and the view each get their own function, but both read the same `tray`, so
    // one assignment changes the answer for both.
    const SettingsView::PaneModels models = [&](SettingsPane pane, QObject* parent) -> PaneModel* {
        if (pane != SettingsPane::general)
            return nullptr;
        auto* general = new GeneralPane(model, toast, platform, lock, platform.virtualClock(), parent);
        general->setTrayShown([&tray] { return tray; });
        return general;
    };
    SettingsView view(model, platform.virtualClock(), SettingsPane::general, models);
    view.setTrayShown([&tray] { return tray; });
    QSignalSpy changed(&view, &SettingsView::guideLinesChanged);
    const auto namesTheTray = [&view] {
        return view.guideLines().join(u'\n').contains(QStringLiteral("tray"), Qt::CaseInsensitive);
    };
    view.show();
    EXPECT_FALSE(namesTheTray()) << view.guideLines().join(u'\n').toStdString();
    EXPECT_TRUE(view.guideLines().join(u'\n').contains(QStringLiteral("starting it again opens Settings")));

    // Panes without a model of their own ask the window.
    view.choose(QStringLiteral("sound"));
    EXPECT_FALSE(namesTheTray()) << view.guideLines().join(u'\n').toStdString();
    view.choose(QStringLiteral("presets"));
    EXPECT_FALSE(namesTheTray()) << view.guideLines().join(u'\n').toStdString();

    // The tray comes while the window is away: the pane asks again when it is chosen again.
    tray = true;
    view.choose(QStringLiteral("keys"));
    // Counted after leaving for another pane, so that a change signalled by that step is not taken
    // for one caused by coming back.
    const qsizetype before = changed.count();
    view.choose(QStringLiteral("general"));
    EXPECT_GT(changed.count(), before);
    EXPECT_TRUE(namesTheTray()) << view.guideLines().join(u'\n').toStdString();
    view.close();
}

TEST_F(GeneralPaneViewTest, ThePaneDrawsInLightAndDarkWithoutWarnings)
{
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark);
        Appearance::shared().setDark(dark);
        GeneralPane pane(model, toast, platform, lock, platform.virtualClock());
        pane.appear();
        QQuickItem* page = showPane(pane);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->height() > 600; })) << "the cards stack";
        auto* windows = page->findChild<QQuickItem*>(QStringLiteral("windows"));
        ASSERT_NE(windows, nullptr) << "the anchor the window scrolls to";
        auto* readout = page->findChild<QQuickItem*>(QStringLiteral("hudReadout"));
        ASSERT_NE(readout, nullptr);
        EXPECT_EQ(readout->property("value").toString(), QStringLiteral("1.4s"));

        // A menu of the privacy card opens its list, and the duration row goes with the display.
        pane.keepMenu()->click();
        // Nothing is asserted about the open list. Running the events gives it the chance to be
        // drawn, and the warnings check at the end of the round judges the result.
        Testing::drainEvents();
        pane.keepMenu()->dismiss();
        pane.setShowHUD(false);
        Testing::drainEvents();
        // An item's isVisible() is also false when an item above it is hidden, so this holds
        // whether the readout or the whole row around it goes.
        EXPECT_FALSE(readout->isVisible());
        // Both rounds work on the same model, so the display is switched on again before the dark
        // round looks for its readout.
        pane.setShowHUD(true);
        window.reset();
        EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
    }
}

} // namespace
} // namespace Lumivane
