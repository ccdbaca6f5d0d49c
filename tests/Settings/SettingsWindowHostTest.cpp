/*
 * Drives a settings window through SettingsWindowHost and checks what a user would meet: the pane
 * shown, keyboard focus, placeholders, scrolling, closing and failure. A test builds a host from
 * the fixture's engine, model and virtual clock, opens a pane, finds items by object name, acts on
 * them and drains events before it looks at the outcome. Pane models come from a factory handed to
 * the host before its first opening; where the factory gives null, the page falls back to a
 * placeholder. The clock stands still unless a test moves it, and QML warnings gathered along the
 * way fail the tests that end by expecting none.
 */
#include "Settings/SettingsWindowHost.h"

#include "AppModel/AppModel.h"
#include "Deck/Appearance.h"
#include "Deck/ReleasedViews.h"
#include "Lumivane/AppTestSupport.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/LogLock.h"
#include "LumivaneCore/LumivanePaths.h"
#include "LumivaneCore/Notifications.h"
#include "LumivaneCore/OwnerAuthenticator.h"
#include "Panel/SoundViewModel.h"
#include "Settings/AboutPane.h"
#include "Settings/ActivityDay.h"
#include "Settings/ActivityPane.h"
#include "Settings/DisplaysPane.h"
#include "Settings/PaneModel.h"
#include "Settings/SettingsModelFixture.h"
#include "Settings/SettingsPaneModels.h"
#include "Settings/SettingsPaneTexts.h"
#include "Settings/SettingsView.h"
#include "Simulated/SimulatedOwnerCheck.h"
#include "Simulated/SimulatedPlatform.h"
#include "Simulated/SimulatedScene.h"
#include "common/QtWarnings.h"
#include "common/RunUntil.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace Lumivane {
namespace {

using Testing::qmlWarnings;
// Made for each test, so that it reports only what that test caused.
using Testing::warningsRecorder;

// The first item of that name under the window's content, the page guide's included (items made by a
// Repeater have no QObject parent, so findChild misses them).
QQuickItem* namedUnder(QQuickItem* item, const QString& name)
{
    // The item is compared before its children, so an outer match wins over one nested in it.
    // Visibility plays no part: a hidden item is found too, and callers that care must ask
    // isVisible() themselves.
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = namedUnder(child, name))
            return found;
    }
    return nullptr;
}

// Gives null when nothing under the content item has the name. The window itself must not be null,
// which is why tests assert host.window() before they look anything up.
QQuickItem* named(QQuickWindow* window, const QString& name)
{
    return namedUnder(window->contentItem(), name);
}

// Adds to count without resetting it, so the caller starts it at zero. isVisible() is the
// effective state in Qt Quick: an item under a hidden parent is not counted even if its own flag
// is set.
void countNamed(QQuickItem* item, const QString& name, int& count)
{
    if (item->objectName() == name && item->isVisible())
        ++count;
    for (QQuickItem* child : item->childItems())
        countNamed(child, name, count);
}

// A picture of the window, in the light and the dark palette, for a person to look at when
// LUMIVANE_TEST_PICTURES names a folder.
void keep(QQuickWindow& window, const QString& name)
{
    const QString folder = qEnvironmentVariable("LUMIVANE_TEST_PICTURES");
    // Without a folder this returns before the palette is touched, so an ordinary run neither
    // changes the scheme nor drains extra events here.
    if (folder.isEmpty())
        return;
    for (const bool dark : { false, true }) {
        // The palette is changed on the live window and events run before the grab, so the change
        // can reach the items first. With the name "settings-rail-focus" the files end in
        // "settings-rail-focus-light.png" and then "settings-rail-focus-dark.png".
        Appearance::shared().setDark(dark);
        Testing::drainEvents();
        window.grabWindow().save(
            folder + u'/' + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
    }
    // Leaves the light palette behind whatever was set before. The tests that call this run in
    // light; a dark test would have to set its palette again afterwards.
    Appearance::shared().setDark(false);
    Testing::drainEvents();
}

// Shared ground for the tests with a window. Hosts are locals of the test body, so they are gone
// before TearDown runs, and the engine, a member here, outlives them. Members of this class are
// destroyed before those of the base fixture.
class SettingsWindowHostTest : public Testing::SettingsModelFixture
{
protected:
    void SetUp() override
    {
        // A failed assertion here makes GoogleTest skip the test body, but TearDown still runs, so
        // what TearDown does must also work when the lines below were never reached.
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(supportSet);
        // Time moves only when a test advances it. The scroll test relies on this to look one
        // millisecond before and exactly at a delay.
        platform.virtualClock().setAutoAdvance(false);
        // The list is shared between tests, so leftovers of an earlier one are dropped before
        // recording starts.
        qmlWarnings.clear();
        warningsRecorder.emplace();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    void TearDown() override
    {
        // Closed windows go later; before the engine that made them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The scene graph drops the textures of a window's images at the next frame of any window; after
        // the last one went, one more frame lets them go.
        QQuickWindow flush;
        // The size is of no account; the grab is what makes a frame render, and the window need
        // not be shown for it.
        flush.resize(8, 8);
        flush.grabWindow();
        warningsRecorder.reset();
        // The environment belongs to the whole process, so the variable would otherwise outlast
        // this test's temporary folder.
        qunsetenv("LUMIVANE_SUPPORT_DIR");
    }

    QQmlEngine engine;
    // Windows in the order the host handed them over. The list owns nothing and is not told of
    // deletions, so after a window has closed its size may be read but its pointers must not be
    // followed.
    QList<QWindow*> kept;
    SettingsWindowHost::KeepPlace keeper = [this](QWindow* window) { kept.append(window); };
};

// Follows one window through its life: opened without a pane it starts on General, a second
// opening reuses it, closing reports once and empties window(), and a further opening makes a
// window again.
TEST_F(SettingsWindowHostTest, OneWindowThatSwitchesPanesAndGoesWhenClosed)
{
    SettingsWindowHost host(engine, keeper, model, platform.virtualClock(), nullptr);
    int closed = 0;
    QObject::connect(&host, &SettingsWindowHost::closed, [&] { ++closed; });

    host.open(std::nullopt);
    QQuickWindow* window = host.window();
    ASSERT_NE(window, nullptr) << qmlWarnings.join(u'\n').toStdString();
    EXPECT_EQ(window->title(), QStringLiteral("Settings"));
    EXPECT_EQ(window->minimumSize(), QSize(940, 660));
    EXPECT_EQ(window->maximumSize(), QSize(1240, 3000));
    EXPECT_EQ(window->property("pane").toString(), QStringLiteral("general"));
    // The keeper is called with the window itself, and just once for this first opening.
    EXPECT_EQ(kept, QList<QWindow*> { window });

    // Open again with a pane: the same window, on that pane; with none, the pane stays.
    host.open(SettingsPane::sound);
    EXPECT_EQ(host.window(), window);
    EXPECT_EQ(window->property("pane").toString(), QStringLiteral("sound"));
    // The window took the pane asked for.
    EXPECT_EQ(model.pendingPane(), std::nullopt);
    // No pane asked for means "as it is" once a window exists, whereas on the fresh window above
    // it meant General.
    host.open(std::nullopt);
    EXPECT_EQ(window->property("pane").toString(), QStringLiteral("sound"));

    window->close();
    Testing::drainEvents();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(host.window(), nullptr);

    // The pane comes from this request, not from the closed window, which was last on Sound.
    host.open(SettingsPane::log);
    ASSERT_NE(host.window(), nullptr);
    EXPECT_EQ(host.window()->property("pane").toString(), QStringLiteral("log"));
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

// Counts refresh requests across four openings: General gives 0, Sound 1, Keys leaves it at 1,
// Sound again gives 2. The count must follow each choice of the pane, not just the first load of
// its page.
TEST_F(SettingsWindowHostTest, TheSoundPaneReadsTheDevicesEachTimeItIsChosen)
{
    // Declared before the host so that it is destroyed after it; the host is given only a pointer.
    SoundViewModel sound;
    SettingsWindowHost host(engine, keeper, model, platform.virtualClock(), nullptr);
    host.setSound(&sound);
    int refreshes = 0;
    QObject::connect(&sound, &SoundViewModel::refreshRequested, [&] { ++refreshes; });
    // Reads the page that the content item has loaded at this moment. Null means either that the
    // content item was not found or that it holds no page, as for General and Keys here, which
    // have no pane model in this test.
    const auto soundPage = [&] {
        QQuickItem* content = named(host.window(), QStringLiteral("paneContent"));
        return content ? content->property("item").value<QQuickItem*>() : nullptr;
    };

    host.open(SettingsPane::general);
    ASSERT_NE(host.window(), nullptr) << qmlWarnings.join(u'\n').toStdString();
    EXPECT_EQ(soundPage(), nullptr);
    EXPECT_EQ(refreshes, 0);

    host.open(SettingsPane::sound);
    EXPECT_NE(soundPage(), nullptr);
    EXPECT_EQ(refreshes, 1);
    host.open(SettingsPane::keys);
    EXPECT_EQ(soundPage(), nullptr);
    host.open(SettingsPane::sound);
    EXPECT_EQ(refreshes, 2);
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

TEST_F(SettingsWindowHostTest, EscapeClosesTheWindow)
{
    SettingsWindowHost host(engine, keeper, model, platform.virtualClock(), nullptr);
    int closed = 0;
    QObject::connect(&host, &SettingsWindowHost::closed, [&] { ++closed; });
    host.open(SettingsPane::general);
    QQuickWindow* window = host.window();
    ASSERT_NE(window, nullptr) << qmlWarnings.join(u'\n').toStdString();
    // Key events sent to a window act on its focused item, and a window system may activate a
    // window only some time after it is asked. The wait is asserted, since a key pressed too early
    // would fail for a reason unrelated to the host.
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QTest::keyClick(window, Qt::Key_Escape);
    Testing::drainEvents();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(host.window(), nullptr);
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

// The application's keys that the panel shows work in Settings too: Ctrl+Q quits as the tray's Quit
// does, Ctrl+, keeps the window as it is.
TEST_F(SettingsWindowHostTest, TheApplicationsKeysWorkInTheWindow)
{
    SettingsWindowHost host(engine, keeper, model, platform.virtualClock(), nullptr);
    QSignalSpy quit(&host, SIGNAL(quitRequested()));
    // A signal name given as text is checked only at run time. With a misspelt name the spy would
    // stay at 0 and the first quit expectation below would pass for nothing.
    ASSERT_TRUE(quit.isValid());
    int closed = 0;
    QObject::connect(&host, &SettingsWindowHost::closed, [&] { ++closed; });
    host.open(SettingsPane::keys);
    QQuickWindow* window = host.window();
    ASSERT_NE(window, nullptr) << qmlWarnings.join(u'\n').toStdString();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // Pressed in Settings itself, the shortcut must neither make a second window nor hide this
    // one, so the pointer is compared as well as the visibility.
    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
    Testing::drainEvents();
    EXPECT_EQ(host.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(quit.count(), 0);

    // The host only reports the wish to quit. Nothing but the spy listens here, so the window has
    // to stay open and closed stays at 0.
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    Testing::drainEvents();
    EXPECT_EQ(quit.count(), 1);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

// A page or the support folder that the panel or the tray could not have opened: Settings opens on
// About with the answer in the card it belongs to, whichever pane showed before.
TEST_F(SettingsWindowHostTest, WhatThePanelCouldNotOpenShowsInAbout)
{
    SettingsWindowHost host(engine, keeper, model, platform.virtualClock(), nullptr);
    // Only About gets a model. The parent passed in is the settings view, which the pane needs for
    // its saved values; with another kind of parent the factory gives null instead of casting
    // blindly.
    host.setPaneModels([this](SettingsPane pane, QObject* parent) -> PaneModel* {
        auto* view = qobject_cast<SettingsView*>(parent);
        if (pane != SettingsPane::about || !view)
            return nullptr;
        // The model is a child of the view and is deleted with it at the latest. The openUrl and
        // reveal functions do nothing and never run their callback, so no browser or folder opens
        // and an answer on the page can come only from the host's own calls below.
        return new AboutPane(model, view->saved(),
            AboutPane::Services { .hooks = std::nullopt,
                .home = folder.path(),
                .now = [] { return QDateTime::currentDateTime(); },
                .locale = QLocale(QStringLiteral("en_US")),
                .openUrl = [](const QUrl&, std::function<void()>) {},
                .reveal = [](const QString&, std::function<void()>) {} },
            view);
    });
    const QUrl site(QStringLiteral("https://example.org/lumivane"));
    // One row for each thing that may fail to open: a label for messages, the call that reports
    // it, the object name of the answer's item and the text expected in it. The folder is expected
    // with the platform's separators, so on Windows with backslashes.
    const struct
    {
        const char* name;
        std::function<void()> press;
        QString answer;
        QString target;
    } cases[] = {
        { "website", [&] { host.showUnopenedPage(site); }, QStringLiteral("productUnopened"),
            site.toString() },
        { "support folder", [&] { host.showUnopenedFolder(); }, QStringLiteral("dataUnopened"),
            QDir::toNativeSeparators(LumivanePaths::support()) },
    };
    // Makes four rounds. With open false the report itself has to bring up the window; with open
    // true it has to move an existing window from Keys to About.
    for (const bool open : { false, true }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (open ? ", window open on Keys" : ", no window"));
            if (open)
                host.open(SettingsPane::keys);
            c.press();
            Testing::drainEvents();
            QQuickWindow* window = host.window();
            ASSERT_NE(window, nullptr) << qmlWarnings.join(u'\n').toStdString();
            ASSERT_NE(host.view(), nullptr);
            // Compares class names so that a failure prints which model was there. The word "none"
            // stands in for a missing model, which keeps a null from being followed.
            EXPECT_EQ(
                host.view()->currentModel() ? host.view()->currentModel()->metaObject()->className() : "none",
                std::string("Lumivane::AboutPane"));
            QQuickItem* answer = named(window, c.answer);
            ASSERT_NE(answer, nullptr);
            EXPECT_TRUE(answer->isVisible());
            // Searched below the answer and not the whole window, because both answers use the
            // same name for this item. findChild follows QObject parents, so the item must be
            // declared inside the answer and not made by a Repeater.
            QQuickItem* target = answer->findChild<QQuickItem*>(QStringLiteral("unopenedTarget"));
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(target->property("text").toString(), c.target);
            // The label "support folder" becomes "about-unopened-support-folder". The name does
            // not say whether a window was open, so the pictures of the second pass replace those
            // of the first.
            keep(
                *window, QStringLiteral("about-unopened-") + QString::fromLatin1(c.name).replace(u' ', u'-'));
            // The next round counts on there being no window, above all while open is still false.
            window->close();
            Testing::drainEvents();
        }
    }
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

// Light and dark.
class SettingsWindowLookTest : public SettingsWindowHostTest, public testing::WithParamInterface<bool>
{
protected:
    // The base runs first, then the palette is set, so the windows are made in the scheme under
    // test and not switched to it later.
    void SetUp() override
    {
        SettingsWindowHostTest::SetUp();
        Appearance::shared().setDark(GetParam());
    }
    // The palette is shared by the whole process; it goes back to light so that later tests do not
    // inherit a dark one.
    void TearDown() override
    {
        Appearance::shared().setDark(false);
        SettingsWindowHostTest::TearDown();
    }
};

// No pane models are given, so each pane in the rail shows its header and row together with the
// placeholder. The host stays the same while the window is made anew for each pane.
TEST_P(SettingsWindowLookTest, OpeningOnAPaneShowsItsTitleAndRow)
{
    SettingsWindowHost host(engine, keeper, model, platform.virtualClock(), nullptr);
    for (const SettingsPane pane : SettingsPaneTexts::railOrder()) {
        SCOPED_TRACE(rawValue(pane).toStdString());
        host.open(pane);
        QQuickWindow* window = host.window();
        ASSERT_NE(window, nullptr) << qmlWarnings.join(u'\n').toStdString();
        QQuickItem* header = named(window, QStringLiteral("paneHeader"));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->property("title").toString(), SettingsPaneTexts::title(pane));
        // Row names are put together from the pane's raw value: for Sound the row is "rail-sound".
        EXPECT_NE(named(window, QStringLiteral("rail-") + rawValue(pane)), nullptr);
        QQuickItem* rail = named(window, QStringLiteral("rail"));
        ASSERT_NE(rail, nullptr);
        EXPECT_EQ(rail->width(), 206);
        // The placeholder stands where a pane has no view yet.
        QQuickItem* empty = named(window, QStringLiteral("emptyPane"));
        ASSERT_NE(empty, nullptr);
        EXPECT_TRUE(empty->isVisible());
        // Without closing, the next open would only switch panes in the same window, and opening
        // directly on a pane would be tried just once.
        window->close();
        Testing::drainEvents();
        EXPECT_EQ(host.window(), nullptr);
    }
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

// Escape goes to the innermost thing open. The first press closes the guide and leaves the window;
// once the guide is gone, here by way of a link, one press closes the window.
TEST_P(SettingsWindowLookTest, EscapeClosesTheGuideAloneThenTheWindow)
{
    SettingsWindowHost host(engine, keeper, model, platform.virtualClock(), nullptr);
    int closed = 0;
    QObject::connect(&host, &SettingsWindowHost::closed, [&] { ++closed; });
    host.open(SettingsPane::displays);
    QQuickWindow* window = host.window();
    ASSERT_NE(window, nullptr) << qmlWarnings.join(u'\n').toStdString();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QQuickItem* guideLink = named(window, QStringLiteral("guideLink"));
    ASSERT_NE(guideLink, nullptr);
    // Emits the link's signal directly, so the result does not depend on where the link is laid
    // out.
    QMetaObject::invokeMethod(guideLink, "clicked");
    Testing::drainEvents();
    ASSERT_TRUE(host.view()->showingHelp());
    QQuickItem* guideTitle = named(window, QStringLiteral("guideTitle"));
    ASSERT_NE(guideTitle, nullptr);
    EXPECT_TRUE(guideTitle->isVisible());
    EXPECT_EQ(guideTitle->property("text").toString(), QStringLiteral("Displays"));
    // Only visible lines are counted, and their number must match the instructions listed for this
    // pane, so adding an instruction needs no change here.
    int lines = 0;
    countNamed(window->contentItem(), QStringLiteral("guideLine"), lines);
    EXPECT_EQ(lines, SettingsPaneTexts::instructions(SettingsPane::displays).size());

    QTest::keyClick(window, Qt::Key_Escape);
    Testing::drainEvents();
    EXPECT_FALSE(host.view()->showingHelp());
    EXPECT_EQ(closed, 0);
    ASSERT_EQ(host.window(), window);
    EXPECT_TRUE(window->isVisible());

    // A link switches the page and closes the guide.
    host.view()->openGuide();
    Testing::drainEvents();
    // A link inside the guide to another pane, named "guideLink-keys". It is not the header's
    // "guideLink", which opens the guide.
    QQuickItem* keysLink = named(window, QStringLiteral("guideLink-keys"));
    ASSERT_NE(keysLink, nullptr);
    QMetaObject::invokeMethod(keysLink, "clicked");
    Testing::drainEvents();
    EXPECT_FALSE(host.view()->showingHelp());
    EXPECT_EQ(window->property("pane").toString(), QStringLiteral("keys"));
    EXPECT_EQ(
        named(window, QStringLiteral("paneHeader"))->property("title").toString(), QStringLiteral("Keys"));

    // The link already closed the guide, so this single press reaches the window; had the guide
    // stayed open, closed would still be 0.
    QTest::keyClick(window, Qt::Key_Escape);
    Testing::drainEvents();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(host.window(), nullptr);
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

// Bool() gives false and then true, so both tests above run twice, first in light and then in
// dark.
INSTANTIATE_TEST_SUITE_P(LightAndDark, SettingsWindowLookTest, testing::Bool());

// From the keyboard: Tab reaches the pane list and the page guide's link, each showing a ring while it
// has the keyboard, and Up and Down move through the panes, held at the list's ends.
TEST_F(SettingsWindowHostTest, TheKeyboardMovesThroughThePanesAndShowsWhereItIs)
{
    SettingsWindowHost host(engine, keeper, model, platform.virtualClock(), nullptr);
    host.open(SettingsPane::displays);
    QQuickWindow* window = host.window();
    ASSERT_NE(window, nullptr);
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The list inside the rail that takes the keyboard as a whole; its rows only draw the ring. It
    // is a different item from "rail", whose width is checked elsewhere.
    QQuickItem* rail = named(window, QStringLiteral("railRows"));
    QQuickItem* guideLink = named(window, QStringLiteral("guideLink"));
    QQuickItem* guideRing = named(window, QStringLiteral("guideLinkFocus"));
    ASSERT_NE(rail, nullptr);
    ASSERT_NE(guideLink, nullptr);
    ASSERT_NE(guideRing, nullptr);
    // Counts afresh at each call, and only rings in sight, so 1 means that a single row is marked
    // and 0 that the list shows no focus.
    const auto railRings = [&] {
        int count = 0;
        countNamed(window->contentItem(), QStringLiteral("railFocus"), count);
        return count;
    };

    bool railReached = false;
    bool guideReached = false;
    // Tab may meet the two in either order, so the loop runs until both were seen. The limit of 80
    // presses ends it if one is never reached, and the expectations after the loop then fail.
    for (int press = 0; press < 80 && !(railReached && guideReached); ++press) {
        QTest::keyClick(window, Qt::Key_Tab);
        if (window->activeFocusItem() == rail) {
            railReached = true;
            EXPECT_EQ(railRings(), 1) << "the chosen row shows the ring";
        }
        if (window->activeFocusItem() == guideLink) {
            guideReached = true;
            EXPECT_TRUE(guideRing->isVisible());
            EXPECT_EQ(railRings(), 0);
            keep(*window, QStringLiteral("settings-guide-link-focus"));
        }
    }
    EXPECT_TRUE(railReached);
    EXPECT_TRUE(guideReached);

    // The reason given is that of a Tab press, so the list takes the focus as it would from the
    // keyboard. The link's ring must go as soon as the focus leaves it.
    rail->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_FALSE(guideRing->isVisible());
    // Starts on Displays: Down gives Sound, Up gives Displays, Up gives General, and one more Up
    // stays on General because it is the first row.
    const struct
    {
        Qt::Key key;
        SettingsPane shown;
    } presses[] = {
        { Qt::Key_Down, SettingsPane::sound },
        { Qt::Key_Up, SettingsPane::displays },
        { Qt::Key_Up, SettingsPane::general },
        { Qt::Key_Up, SettingsPane::general },
    };
    for (const auto& press : presses) {
        // No events are drained in between, so the pane must have changed by the time the key
        // press returns.
        QTest::keyClick(window, press.key);
        EXPECT_EQ(host.view()->currentPane(), press.shown);
        EXPECT_EQ(window->property("pane").toString(), rawValue(press.shown));
        EXPECT_TRUE(rail->hasActiveFocus()) << "the list keeps the keyboard";
    }
    keep(*window, QStringLiteral("settings-rail-focus"));
    // Starts from General, where the table above ended. Nine presses are more than the list needs,
    // and the surplus must hold at About instead of wrapping round. A list grown beyond ten panes
    // would need more presses.
    for (int press = 0; press < 9; ++press)
        QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(host.view()->currentPane(), SettingsPane::about);
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

// Logs the destruction of each model made for Sound. Leaving the pane must end the first model and
// closing the window the second, so the log grows from one entry to two.
TEST_F(SettingsWindowHostTest, ThePaneModelGoesWhenTheWindowCloses)
{
    // Declared before the host because the destruction handlers write to it, and a model may still
    // be alive when the host goes.
    QStringList log;
    SettingsWindowHost host(engine, keeper, model, platform.virtualClock(), nullptr);
    // A bare model for the one pane whose page draws no model of its own; none for the others, whose
    // pages then show the placeholder.
    host.setPaneModels([&log](SettingsPane pane, QObject* parent) -> PaneModel* {
        if (pane != SettingsPane::sound)
            return nullptr;
        // The parent owns the model, so the factory keeps no pointer to it.
        auto* made = new PaneModel(parent);
        QObject::connect(made, &QObject::destroyed, [&log, pane] { log.append(rawValue(pane)); });
        return made;
    });
    host.open(SettingsPane::sound);
    ASSERT_NE(host.window(), nullptr) << qmlWarnings.join(u'\n').toStdString();
    host.open(SettingsPane::schedules);
    Testing::drainEvents();
    // Draining events does not carry out deferred deletions in a test, so they are sent by hand
    // before the log is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(log, QStringList { "sound" });
    host.open(SettingsPane::sound);
    Testing::drainEvents();
    host.window()->close();
    Testing::drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(log, QStringList({ "sound", "sound" }));
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

// Walks through all panes listed by the view with the application's own model factory, in light
// and then in dark, and ends each pass on a pane without a model.
TEST_F(SettingsWindowHostTest, EveryPaneDrawsItsOwnModelInBothSchemesAndLetsItGo)
{
    SoundViewModel sound;
    SettingsWindowHost host(engine, keeper, model, platform.virtualClock(), &lock);
    host.setSound(&sound);
    // A pane whose model is withheld shows the placeholder.
    bool withheld = false;
    // The flag is captured by reference, so setting it later affects the next request for
    // Schedules; the factory made from the fixture's parts is stored inside the function and
    // serves all other requests.
    host.setPaneModels([&withheld,
                           make = SettingsPaneModels::make({ .model = model,
                               .platform = platform,
                               .lock = lock,
                               .clock = platform.virtualClock(),
                               .activity = activity })](SettingsPane pane, QObject* parent) -> PaneModel* {
        return withheld && pane == SettingsPane::schedules ? nullptr : make(pane, parent);
    });
    for (const bool dark : { false, true }) {
        withheld = false;
        Appearance::shared().setDark(dark);
        host.open(SettingsPane::general);
        ASSERT_NE(host.window(), nullptr) << qmlWarnings.join(u'\n').toStdString();
        for (const QVariant& entry : SettingsView::panes()) {
            // The view lists its panes as maps for QML. The name is turned back into a pane, and a
            // name that matches none stops the test instead of skipping that entry.
            const auto pane = settingsPane(entry.toMap().value(QStringLiteral("name")).toString());
            ASSERT_TRUE(pane);
            host.open(*pane);
            Testing::drainEvents();
            EXPECT_EQ(host.view()->currentPane(), *pane);
            // The Activity Log asks for the owner as it shows; the owner opens it.
            if (check.waiting() > 0) {
                check.answer(OwnerCheck::Outcome::confirmed);
                Testing::drainEvents();
            }
        }
        // After a long pane, a pane without a view starts at the top with its placeholder in sight.
        host.open(SettingsPane::about);
        Testing::drainEvents();
        withheld = true;
        host.open(SettingsPane::schedules);
        Testing::drainEvents();
        QQuickItem* empty = named(host.window(), QStringLiteral("emptyPane"));
        ASSERT_NE(empty, nullptr);
        EXPECT_TRUE(empty->isVisible());
        // The item's top left corner in window coordinates. The window is at least 660 high, so a
        // value under 300 means the upper half, not a place further down a long page.
        EXPECT_LT(empty->mapToScene(QPointF()).y(), 300);
        // The second pass must make its window with the dark palette already set, and the
        // deletions are sent so that nothing of this pass lingers.
        host.window()->close();
        Testing::drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Appearance::shared().setDark(false);
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

// The pane of the Activity Log, its cards, and what its Loader shows.
struct LogPage
{
    QQuickItem* content = nullptr;
    QQuickItem* pane = nullptr;
    QStringList dayTitles;
};

// Takes a snapshot of the page at this moment. While nothing is loaded, pane stays null and the
// titles stay empty; otherwise the visible day cards are gathered in tree order, so the titles can
// be compared as a list. The pointers hold only until the page changes.
LogPage logPage(QQuickWindow* window)
{
    LogPage page;
    page.content = named(window, QStringLiteral("paneContent"));
    page.pane = page.content ? page.content->property("item").value<QQuickItem*>() : nullptr;
    if (!page.pane)
        return page;
    // A lambda cannot name itself, so it is held in a std::function that it captures by reference
    // in order to recurse.
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (item->objectName() == QStringLiteral("day") && item->isVisible())
            page.dayTitles << item->property("title").toString();
        for (QQuickItem* child : item->childItems())
            collect(child);
    };
    collect(page.pane);
    return page;
}

// The log's page is loaded some time after the pane is chosen. The first round lets it finish; the
// second chooses About midway, checks that no day card turns up, and then returns to the log.
TEST_F(SettingsWindowHostTest, TheActivityLogIsMadeBetweenFramesWithTheSameDaysAndAChangeMidwayWins)
{
    // With the lock off, the entries show without an owner check, which this test would otherwise
    // have to answer.
    lock.setRequired(false);
    // The pane counts days from this moment, so that a run across midnight sees the same days.
    const QDateTime now = QDateTime::currentDateTime();
    // One entry today, one two days ago and one three days ago: three cards, with a gap at
    // yesterday.
    for (const int daysAgo : { 0, 2, 3 })
        activity.moment(
            ActivityKind::displayConnected, QStringLiteral("Studio"), std::nullopt, now.addDays(-daysAgo));
    SettingsWindowHost host(engine, keeper, model, platform.virtualClock(), &lock);
    host.setPaneModels([now,
                           make = SettingsPaneModels::make({ .model = model,
                               .platform = platform,
                               .lock = lock,
                               .clock = platform.virtualClock(),
                               .activity = activity })](SettingsPane pane, QObject* parent) -> PaneModel* {
        // The calendar is replaced before the model is handed back, so the view never sees the
        // days counted from the real time. Other panes pass through unchanged.
        PaneModel* const made = make(pane, parent);
        if (auto* log = qobject_cast<ActivityPane*>(made)) {
            ActivityPane::Calendar calendar;
            calendar.now = [now] { return now; };
            log->setCalendar(calendar);
        }
        return made;
    });
    // Reads the titles from the pane's model, to set against those drawn. It may be called only
    // while the log is the current pane, as the result of the cast is used without a check.
    const auto expectedTitles = [&] {
        QStringList titles;
        for (const ActivityDay& day : qobject_cast<ActivityPane*>(host.view()->paneModel())->dayList())
            titles << day.title;
        return titles;
    };

    for (int round = 0; round < 2; ++round) {
        host.open(SettingsPane::general);
        ASSERT_NE(host.window(), nullptr) << qmlWarnings.join(u'\n').toStdString();
        host.open(SettingsPane::log);
        // Not made at once: the page shows neither the pane nor the placeholder meanwhile.
        LogPage page = logPage(host.window());
        // Looked at straight after open, with no events drained, since a turn of the event loop
        // could already load the page and hide the state in between.
        ASSERT_NE(page.content, nullptr);
        EXPECT_EQ(page.pane, nullptr);
        EXPECT_FALSE(named(host.window(), QStringLiteral("emptyPane"))->isVisible());
        if (round == 1) {
            // Another pane chosen while the log is being made: that pane shows, the log never does.
            host.open(SettingsPane::about);
            // Waits for any page, which must turn out to be About's. The drain after it gives a
            // late log page the chance to appear and be caught.
            ASSERT_TRUE(Testing::runUntil([&] { return logPage(host.window()).pane != nullptr; }));
            Testing::drainEvents();
            EXPECT_EQ(host.view()->currentPane(), SettingsPane::about);
            EXPECT_TRUE(logPage(host.window()).dayTitles.isEmpty());
            host.open(SettingsPane::log);
        }
        // Waits for all three cards, since the page exists before it can be compared in full.
        ASSERT_TRUE(Testing::runUntil([&] { return logPage(host.window()).dayTitles.size() == 3; }))
            << qmlWarnings.join(u'\n').toStdString();
        EXPECT_EQ(logPage(host.window()).dayTitles, expectedTitles());
        // value(0) gives an empty string for an empty list, so a missing day fails the comparison
        // instead of stopping the run.
        EXPECT_EQ(expectedTitles().value(0), QStringLiteral("Today"));
        host.window()->close();
        Testing::drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

// Opens and closes three windows in a row. Each must start with the same title, size limit and
// pane as the first, must really be deleted, and must lead to one more trim once it is gone.
TEST_F(SettingsWindowHostTest, AClosedWindowIsGivenBackAndComesBackAsItWas)
{
    // Declared before the host, whose keeper refers to it. The engine is the one that makes the
    // windows.
    ReleasedViews released(engine);
    SettingsWindowHost host(
        engine,
        [&](QWindow* window) {
            // This keeper stands in for the fixture's, so it has to fill the list itself for the
            // count at the end.
            kept.append(window);
            released.watch(window);
        },
        model, platform.virtualClock(), nullptr);
    host.setPaneModels(SettingsPaneModels::make({ .model = model,
        .platform = platform,
        .lock = lock,
        .clock = platform.virtualClock(),
        .activity = activity }));
    const auto pageOf = [&] {
        QQuickItem* content = named(host.window(), QStringLiteral("paneContent"));
        return content ? content->property("item").value<QQuickItem*>() : nullptr;
    };

    for (int round = 0; round < 3; ++round) {
        host.open(SettingsPane::keys);
        QQuickWindow* window = host.window();
        ASSERT_NE(window, nullptr) << qmlWarnings.join(u'\n').toStdString();
        EXPECT_EQ(window->property("pane").toString(), QStringLiteral("keys"));
        EXPECT_EQ(window->title(), QStringLiteral("Settings"));
        EXPECT_EQ(window->minimumSize(), QSize(940, 660));
        ASSERT_NE(pageOf(), nullptr);
        host.open(SettingsPane::schedules);
        ASSERT_NE(pageOf(), nullptr);
        // With the window still open, only the earlier rounds may have been trimmed: 0 in the
        // first, 1 in the second, 2 in the third.
        EXPECT_EQ(released.trims(), round);

        // Turns null when the window is deleted, which a plain pointer could not show.
        QPointer<QQuickWindow> gone(window);
        window->close();
        Testing::drainEvents();
        // The application's event loop deletes the closed window; a test's turns of it do not.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(gone.isNull());
        // The trim is not expected at once after the deletion, so it is waited for. Exactly one
        // more than before must be reached.
        ASSERT_TRUE(Testing::runUntil([&] { return released.trims() == round + 1; }));
        EXPECT_EQ(host.window(), nullptr);
    }
    // Only the number of windows is read; by now the pointers in the list are stale.
    EXPECT_EQ(kept.size(), 3);
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

TEST_F(SettingsWindowHostTest, TheLaunchPlaceScrollsTheOpenedPage)
{
    SoundViewModel sound;
    SettingsWindowHost host(engine, keeper, model, platform.virtualClock(), nullptr);
    host.setSound(&sound);
    // Set before opening: the place applies to the page the window opens with, once the view's
    // delay has passed.
    host.setScrollTo(QStringLiteral("top"));
    host.open(SettingsPane::sound);
    QQuickWindow* window = host.window();
    ASSERT_NE(window, nullptr) << qmlWarnings.join(u'\n').toStdString();
    // Short enough that the sound pane scrolls.
    window->setMinimumSize(QSize());
    // The minimum height of 660 has to be lifted first, or a height of 300 would not be allowed.
    window->resize(940, 300);
    Testing::drainEvents();
    QQuickItem* body = named(window, QStringLiteral("body"));
    ASSERT_NE(body, nullptr);
    auto* flickable = body->property("flickable").value<QObject*>();
    ASSERT_NE(flickable, nullptr);
    // There must be more than 50 to scroll, so that the position set next is a real one and the
    // later return to 0 means something.
    ASSERT_GT(flickable->property("contentHeight").toDouble(), flickable->property("height").toDouble() + 50);
    flickable->setProperty("contentY", 50);

    // One millisecond short of the delay the page must still stand at 50; the next millisecond
    // completes the delay and takes it to 0. The clock is virtual, so nothing is really waited
    // for.
    platform.virtualClock().advance(SettingsView::anchorDelay - std::chrono::milliseconds(1));
    Testing::drainEvents();
    EXPECT_EQ(flickable->property("contentY").toDouble(), 50);
    platform.virtualClock().advance(std::chrono::milliseconds(1));
    Testing::drainEvents();
    EXPECT_EQ(flickable->property("contentY").toDouble(), 0);
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

// The panel's "Why?" on a display that cannot be set: Displays opens at that display's card, where its
// reason and remedy are, not at the pane's top.
TEST_F(SettingsWindowHostTest, AnOpeningAtADisplayLandsOnItsCard)
{
    // Applying a scene gives back a problem if there was one, so an empty result means that the
    // simulated displays are in place.
    ASSERT_EQ(SimulatedScene::apply(SimulatedScene::defaultScene(), platform), std::nullopt);
    // The displays' first look waits on the clock; the window's own timing does not matter here.
    platform.virtualClock().setAutoAdvance(true);
    // Runs the event loop until the coroutine has finished. With the clock standing still it would
    // never come back, hence the switch around it.
    QCoro::waitFor(model.recheck(true));
    platform.virtualClock().setAutoAdvance(false);
    // The last display is the target. With a single one its card could be in view from the start,
    // and the test would prove nothing.
    ASSERT_GE(model.rows().size(), 2u);
    const QString key = model.rows().back().id();
    SettingsWindowHost host(engine, keeper, model, platform.virtualClock(), &lock);
    host.setPaneModels(SettingsPaneModels::make({ .model = model,
        .platform = platform,
        .lock = lock,
        .clock = platform.virtualClock(),
        .activity = activity }));
    host.open(SettingsPane::general);
    QQuickWindow* window = host.window();
    ASSERT_NE(window, nullptr) << qmlWarnings.join(u'\n').toStdString();
    // Short enough that the last display's card is below the first view of the pane.
    window->setMinimumSize(QSize());
    window->resize(940, 300);
    window->show();
    Testing::drainEvents();

    // The same string serves as the place to scroll to and as the object name of the card, so the
    // card can be looked up by it below.
    host.openAt(SettingsPane::displays, DisplaysPane::place(key));
    EXPECT_EQ(host.view()->currentPane(), SettingsPane::displays);
    // The card exists only once the page has been loaded and filled, so wait for it before keeping
    // a pointer to it.
    ASSERT_TRUE(Testing::runUntil([&] { return named(window, DisplaysPane::place(key)) != nullptr; }));
    QQuickItem* card = named(window, DisplaysPane::place(key));
    auto* flickable = named(window, QStringLiteral("body"))->property("flickable").value<QQuickItem*>();
    ASSERT_NE(flickable, nullptr);
    // The card's top measured from the top of the visible area, so it changes as the page scrolls.
    // Negative means scrolled past; in an area 200 high, 0 up to just under 100 counts as landed.
    const auto cardTop = [&] { return card->mapToItem(flickable, QPointF(0, 0)).y(); };
    ASSERT_TRUE(Testing::runUntil([&] { return cardTop() >= 0 && cardTop() < flickable->height() / 2; }))
        << "card at " << cardTop() << " of " << flickable->height();
    // A card could meet the condition above without any scrolling; a position above 0 shows that
    // the page really moved.
    EXPECT_GT(flickable->property("contentY").toDouble(), 0) << "the pane's top is not where it lands";
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
    // The displays' buses end their transactions on the clock as the model closes them.
    platform.virtualClock().setAutoAdvance(true);
}

// Clicks the link on the log's page and follows it to a card on General: the pane has to switch
// and the new page has to scroll, all from one click.
TEST_F(SettingsWindowHostTest, TheLogsLinkToItsSettingLandsOnThePrivacyCard)
{
    SettingsWindowHost host(engine, keeper, model, platform.virtualClock(), &lock);
    host.setPaneModels(SettingsPaneModels::make({ .model = model,
        .platform = platform,
        .lock = lock,
        .clock = platform.virtualClock(),
        .activity = activity }));
    host.open(SettingsPane::log);
    QQuickWindow* window = host.window();
    ASSERT_NE(window, nullptr) << qmlWarnings.join(u'\n').toStdString();
    window->show();
    // Visible is not enough: until it is laid out the link has no width, and its centre would be
    // the wrong place to click.
    ASSERT_TRUE(Testing::runUntil([&] {
        QQuickItem* link = named(window, QStringLiteral("privacyLink"));
        return link && link->isVisible() && link->width() > 0;
    }));
    Testing::drainEvents();
    QQuickItem* link = named(window, QStringLiteral("privacyLink"));
    // The link's middle in window coordinates, which is what the click needs. For a link 100 wide
    // and 20 high that is the point (50, 10) of the link, mapped to the window.
    const QPointF centre = link->mapToScene(QPointF(link->width() / 2, link->height() / 2));
    // A real click, unlike the direct signals used for the guide, so it also proves that nothing
    // covers the link.
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(Testing::runUntil([&] { return named(window, QStringLiteral("logPrivacy")) != nullptr; }));
    EXPECT_EQ(host.view()->currentPane(), SettingsPane::general);
    QQuickItem* card = named(window, QStringLiteral("logPrivacy"));
    auto* flickable = named(window, QStringLiteral("body"))->property("flickable").value<QQuickItem*>();
    ASSERT_NE(flickable, nullptr);
    const auto cardTop = [&] { return card->mapToItem(flickable, QPointF(0, 0)).y(); };
    // The card's top is in view, high on the page, after the page has drawn.
    ASSERT_TRUE(Testing::runUntil([&] { return cardTop() >= 0 && cardTop() < flickable->height() / 2; }))
        << "card at " << cardTop() << " of " << flickable->height();
    EXPECT_GT(flickable->property("contentY").toDouble(), 0) << "General's top is not where it lands";
    // Late layout or a second scroll could still move the card, so its place is checked again
    // after events have run.
    Testing::drainEvents();
    EXPECT_GE(cardTop(), 0);
    EXPECT_LT(cardTop(), flickable->height() / 2);

    // The log asked for the owner when it was shown and nobody has answered. Dismissing that check
    // leaves nothing waiting when the test ends.
    check.answer(OwnerCheck::Outcome::dismissed);
    Testing::drainEvents();
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

TEST_F(SettingsWindowHostTest, ASaveProblemHeadsThePage)
{
    SettingsWindowHost host(engine, keeper, model, platform.virtualClock(), nullptr);
    host.open(SettingsPane::general);
    ASSERT_NE(host.window(), nullptr) << qmlWarnings.join(u'\n').toStdString();
    // The row exists from the start and is merely hidden. The same pointer is used after the pane
    // has changed, so the row must not belong to a pane's page.
    QQuickItem* row = named(host.window(), QStringLiteral("saveProblem"));
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isVisible());

    // A folder where the settings file goes: no write can replace it.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("settings.json/inside")));
    // Makes the failure happen now: the call reports false and the model keeps the problem, from
    // which the view builds the sentence compared below.
    EXPECT_FALSE(model.saveSettings());
    ASSERT_TRUE(model.saveProblem());
    Testing::drainEvents();
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(host.view()->saveProblem(), SettingsView::saveProblemSentence(*model.saveProblem()));
    EXPECT_TRUE(host.view()->saveProblem().endsWith(
        QStringLiteral("Changes made now are lost when Lumivane quits unless saving works again.")));
    // The pane changes; the row stays at its head.
    host.open(SettingsPane::about);
    EXPECT_TRUE(row->isVisible());
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

TEST_F(SettingsWindowHostTest, AWindowThatCannotBeMadeSaysWhy)
{
    // An engine that finds an empty design system first cannot make the window.
    QTemporaryDir modules;
    // The folder has the name of the module, since the engine looks for a module's qmldir under
    // its import paths by that name.
    ASSERT_TRUE(QDir(modules.path()).mkpath(QStringLiteral("Deck")));
    QFile qmldir(modules.filePath(QStringLiteral("Deck/qmldir")));
    ASSERT_TRUE(qmldir.open(QIODevice::WriteOnly));
    // Declares the module and no types, so importing it works but the types the window uses are
    // not found.
    qmldir.write("module Deck\n");
    qmldir.close();
    // A path added later is searched first, so this empty module hides the one in the
    // application's resources.
    engine.addImportPath(modules.path());
    SettingsWindowHost host(engine, keeper, model, platform.virtualClock(), nullptr);
    QStringList reasons;
    int opened = 0;
    QObject::connect(
        &host, &SettingsWindowHost::failed, [&](const QString& reason) { reasons.append(reason); });
    QObject::connect(&host, &SettingsWindowHost::opened, [&] { ++opened; });

    host.open(SettingsPane::general);
    EXPECT_EQ(host.window(), nullptr);
    // A failure must be told through failed alone, once and with a reason, and never along with
    // opened.
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(reasons.size(), 1);
    // The reason has to begin with the address of the QML file that could not be loaded, so that a
    // reader knows where to look.
    EXPECT_TRUE(reasons.first().startsWith(QLatin1String("qrc:/qt/qml/Lumivane/Settings/SettingsWindow.qml")))
        << reasons.first().toStdString();
    // Warnings are to be expected from a window that cannot load, so they are dropped here instead
    // of being asserted absent as in the other tests.
    qmlWarnings.clear();
}

} // namespace
} // namespace Lumivane
