/*
 * Shows the real QML window of the walkthrough and checks it through its items, keys and clicks. A
 * test sets up the platform and the helper's location, calls makeOwner(), then show(), and asserts
 * that a window exists before it looks for items by object name. Events are drained, or a
 * condition waited for, between an action and its check. QML warnings are collected throughout,
 * and most tests end by requiring that there were none.
 */
#include "Welcome/WelcomeWindow.h"

#include "Deck/Appearance.h"
#include "Deck/CopiedFlag.h"
#include "LumivaneCore/LumivaneSettings.h"
#include "Panel/MenuFooter.h"
#include "Welcome/WelcomeFixture.h"
#include "common/QtWarnings.h"
#include "common/RunUntil.h"

#include <QJsonObject>
#include <QMap>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSet>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <optional>

namespace Lumivane {
namespace {

using Testing::qmlWarnings;

// Adds to the view's fixture a QML engine, the window's owner and a catcher for warnings.
// makeOwner() reads location, so a test that changes it must do so first.
class WelcomeWindowTest : public Testing::WelcomeFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        warnings.emplace();
        // The QML modules are built into the program's resources, and this is where the engine
        // looks for them.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    // The order matters. The window goes first, while the model, platform and engine it was given
    // still exist, and the catcher goes last so that it is still in place while the rest is taken
    // down.
    void TearDown() override
    {
        owner.reset();
        Testing::drainEvents();
        // The scene graph drops the textures of a window's images at the next frame of any window; after
        // the last one went, one more frame lets them go.
        QQuickWindow flush;
        flush.resize(8, 8);
        // grabWindow() renders a frame at once, even though this window is not shown.
        flush.grabWindow();
        // The appearance is shared by the whole process, so a dark scheme left on would reach the
        // next test.
        Appearance::shared().setDark(false);
        WelcomeFixture::TearDown();
        warnings.reset();
    }

    void makeOwner()
    {
        // The fields are named in the order Services declares them, as C++20 requires.
        owner = std::make_unique<WelcomeWindow>(WelcomeWindow::Services { .engine = engine,
            .model = model,
            .platform = platform,
            .clock = platform.virtualClock(),
            .recorder = recorder,
            .notifications = notifications,
            .keepPlace = [this](QWindow*) { ++kept; },
            .openURL = [this](const QUrl& url) { said.append(url.toString()); },
            .copyText = [this](const QString& text) { copied.append(text); },
            .trayShown = [] { return true; },
            .helper = InputAccessHelper(location, runner(), stillSafe) });
    }

    QList<QJsonObject> opened()
    {
        // Events still held by the recorder are written out first; otherwise the newest could be
        // missing from the file.
        recorder.flush();
        QList<QJsonObject> found;
        for (const QJsonObject& event : Testing::diagnostics(folder.path())) {
            if (event.value(QStringLiteral("event")).toString() == QLatin1String("welcome-opened"))
                found.append(event);
        }
        return found;
    }

    // Searches depth first and returns the first match, or null. It walks the visual children,
    // since items made by repeaters and loaders need not be QObject children of the item they
    // appear in. A null start gives null.
    static QQuickItem* find(QQuickItem* item, const QString& name)
    {
        if (!item || item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = find(child, name))
                return found;
        }
        return nullptr;
    }
    // Keys reach a window only while it is the active one.
    void activate()
    {
        owner->window()->requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(owner->window()));
    }

    // Uses the owner and its window unchecked, so a test has to assert the window before calling
    // this.
    QQuickItem* named(const QString& name) const { return find(owner->window()->contentItem(), name); }

    // Optional so that catching starts in SetUp() and ends at a chosen point in TearDown().
    std::optional<Testing::QtWarnings> warnings;
    QQmlEngine engine;
    std::unique_ptr<WelcomeWindow> owner;
    int kept = 0;
    QStringList copied;
};

TEST_F(WelcomeWindowTest, ASecondShowKeepsOneWindowAndRecordsOnce)
{
    makeOwner();
    owner->show(WelcomePage::tryIt, {});
    ASSERT_NE(owner->window(), nullptr) << qPrintable(qmlWarnings.join(QLatin1Char('\n')));
    QQuickWindow* const first = owner->window();
    EXPECT_EQ(first->title(), QStringLiteral("Welcome to Lumivane"));
    EXPECT_EQ(first->size(), WelcomeWindow::size);
    EXPECT_EQ(first->minimumSize(), WelcomeWindow::size);
    EXPECT_EQ(first->maximumSize(), WelcomeWindow::size);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(owner->view()->page(), WelcomePage::tryIt);

    // Without a page, show() leaves the open window on the page it has; with one, it moves the
    // same window there.
    owner->show(std::nullopt, {});
    Testing::drainEvents();
    EXPECT_EQ(owner->window(), first);
    EXPECT_EQ(owner->view()->page(), WelcomePage::tryIt);
    owner->show(WelcomePage::permission, {});
    Testing::drainEvents();
    EXPECT_EQ(owner->window(), first);
    EXPECT_EQ(owner->view()->page(), WelcomePage::permission);
    EXPECT_EQ(kept, 1);
    // Only the opening is recorded, with the page it opened on; the later move to permission adds
    // no event.
    const QList<QJsonObject> events = opened();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.constFirst().value(QStringLiteral("page")).toString(), QStringLiteral("tryIt"));
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qPrintable(qmlWarnings.join(QLatin1Char('\n')));
}

TEST_F(WelcomeWindowTest, TheRailNamesTheWalkthroughAsTheMenuDoes)
{
    // Reopened from the menu long after the first run, it is what the menu item said it would open.
    makeOwner();
    owner->show(WelcomePage::tryIt, {});
    ASSERT_NE(owner->window(), nullptr) << qPrintable(qmlWarnings.join(QLatin1Char('\n')));
    QQuickItem* const kicker = named(QStringLiteral("railKicker"));
    ASSERT_NE(kicker, nullptr);
    QString menuTitle;
    for (const MenuFooter::Entry& entry :
        MenuFooter::entries(false, LumivaneSettings::defaultDarkModeShortcut))
        if (entry.command == MenuCommand::openWelcome)
            menuTitle = entry.title;
    // The ellipsis is one character, so chop(1) below removes just that. This also fails when no
    // menu entry matched, as the title is then empty.
    ASSERT_TRUE(menuTitle.endsWith(QChar(0x2026)));
    menuTitle.chop(1);
    EXPECT_EQ(kicker->property("text").toString(), menuTitle);
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qPrintable(qmlWarnings.join(QLatin1Char('\n')));
}

TEST_F(WelcomeWindowTest, EscapeClosesItAndTheNextShowStartsAfresh)
{
    makeOwner();
    owner->show(std::nullopt, {});
    ASSERT_NE(owner->window(), nullptr);
    // Moved off the first page, so that finding welcome after the next show proves the page was
    // not carried over.
    owner->view()->goTo(QStringLiteral("done"));
    activate();
    QTest::keyClick(owner->window(), Qt::Key_Escape);
    Testing::drainEvents();
    EXPECT_EQ(owner->window(), nullptr);

    owner->show(std::nullopt, {});
    ASSERT_NE(owner->window(), nullptr);
    EXPECT_EQ(owner->view()->page(), WelcomePage::welcome);
    const QList<QJsonObject> events = opened();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events.constLast().value(QStringLiteral("page")).toString(), QStringLiteral("welcome"));
}

TEST_F(WelcomeWindowTest, ReturnPressesTheRightHandButton)
{
    makeOwner();
    bool settingsOpened = false;
    // The callback stands for Open Settings and must stay uncalled: the second Return presses
    // Done, the right-hand button of the last page.
    owner->show(WelcomePage::tryIt, [&settingsOpened] { settingsOpened = true; });
    ASSERT_NE(owner->window(), nullptr);
    activate();
    QTest::keyClick(owner->window(), Qt::Key_Return);
    EXPECT_EQ(owner->view()->page(), WelcomePage::done);
    QTest::keyClick(owner->window(), Qt::Key_Return);
    Testing::drainEvents();
    EXPECT_EQ(owner->window(), nullptr);
    EXPECT_FALSE(settingsOpened);
}

TEST_F(WelcomeWindowTest, EveryPageDrawsInBothSchemesWithoutWarnings)
{
    // The monitor that refuses is included so that the Try It page also draws a card for a display
    // it can't control.
    setScene(Scene::withStuck);
    for (const bool dark : { false, true }) {
        // Set before the window is made, so each page is built in the scheme under test.
        Appearance::shared().setDark(dark);
        for (const WelcomePage page : WelcomeSteps::pages) {
            makeOwner();
            owner->show(page, {});
            ASSERT_NE(owner->window(), nullptr);
            Testing::drainEvents();
            QQuickItem* const body = named(QStringLiteral("welcomePageBody"));
            ASSERT_NE(body, nullptr);
            // A body that failed to fill would be next to flat; this catches it even when no
            // warning came.
            EXPECT_GT(body->height(), 100) << qPrintable(rawValue(page));
            // Closed before the next makeOwner(), which would otherwise build the new owner while
            // the old one still stands.
            owner.reset();
        }
    }
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qPrintable(qmlWarnings.join(QLatin1Char('\n')));
}

TEST_F(WelcomeWindowTest, ShowCommandsAndCopyAnswerEveryPress)
{
    // Time moves only when the test says so; otherwise "Copied" could turn back to "Copy" before
    // it is looked at.
    platform.virtualClock().setAutoAdvance(false);
    platform.simulatedInputAccess().setGranted(false);
    // No helper offered: the commands show from the start.
    location.protectedHelper = false;
    makeOwner();
    owner->show(WelcomePage::permission, {});
    ASSERT_NE(owner->window(), nullptr);
    Testing::drainEvents();
    QQuickItem* const commands = named(QStringLiteral("commandsText"));
    ASSERT_NE(commands, nullptr);
    ASSERT_TRUE(commands->isVisible());
    EXPECT_EQ(commands->property("selectedText").toString(), QString());

    // Show Commands with the commands on the page selects them.
    QQuickItem* const show = named(QStringLiteral("showCommandsButton"));
    ASSERT_NE(show, nullptr);
    // mouseClick wants a position in the window, so the button's centre is mapped from its own
    // coordinates.
    QTest::mouseClick(owner->window(), Qt::LeftButton, {},
        show->mapToScene(QPointF(show->width() / 2, show->height() / 2)).toPoint());
    Testing::drainEvents();
    EXPECT_EQ(commands->property("selectedText").toString(), owner->view()->commands());

    QQuickItem* const copy = named(QStringLiteral("copyCommandsButton"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->property("text").toString(), QStringLiteral("Copy"));
    // Emits the button's signal directly, which works wherever the button lies on the scrolling
    // page.
    QMetaObject::invokeMethod(copy, "clicked");
    Testing::drainEvents();
    EXPECT_EQ(copied, QStringList { owner->view()->commands() });
    EXPECT_EQ(copy->property("text").toString(), QStringLiteral("Copied"));
    platform.virtualClock().advance(CopiedFlag::holdTime);
    // The clock has passed the hold time, but the label changes only once the event loop has run.
    ASSERT_TRUE(
        Testing::runUntil([&] { return copy->property("text").toString() == QStringLiteral("Copy"); }));
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qPrintable(qmlWarnings.join(QLatin1Char('\n')));
}

// On Try It, a slider clicked takes the arrow keys: Right then moves its display's level a step up.
TEST_F(WelcomeWindowTest, TryItsSliderClickedMovesWithTheArrows)
{
    setScene(Scene::allControllable);
    makeOwner();
    owner->show(WelcomePage::tryIt, {});
    ASSERT_NE(owner->window(), nullptr);
    activate();
    Testing::drainEvents();
    QQuickItem* const slider = named(QStringLiteral("slider-brightness"));
    ASSERT_NE(slider, nullptr);
    QQuickItem* const track = find(slider, QStringLiteral("track"));
    ASSERT_NE(track, nullptr);
    // The display's brightness as the model has it once its writes are done.
    const auto stored = [this] {
        // Gives -1 while a write is running or the level is unknown, a value that cannot pass for
        // 0.25 or 0.3125, so the waits below go on until the write is done.
        return model.drainingLevels().empty() ? model.rows().front().brightness.value_or(-1) : -1;
    };
    // A quarter along the track: the thumb's centre runs from 4.5 to the width less 4.5.
    const QPointF quarter(4.5 + (track->width() - 9) * 0.25, track->height() / 2);
    QTest::mouseClick(owner->window(), Qt::LeftButton, {}, track->mapToScene(quarter).toPoint());
    // The arrow key below goes to the item with focus, so the click has to have given it to the
    // slider.
    EXPECT_EQ(owner->window()->activeFocusItem(), slider);
    EXPECT_TRUE(Testing::runUntil([&] { return std::abs(stored() - 0.25) < 0.01; })) << stored();
    QTest::keyClick(owner->window(), Qt::Key_Right);
    // One arrow step is a sixteenth: 0.25 + 0.0625 = 0.3125.
    EXPECT_TRUE(Testing::runUntil([&] { return std::abs(stored() - 0.3125) < 0.01; })) << stored();
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qPrintable(qmlWarnings.join(QLatin1Char('\n')));
}

TEST_F(WelcomeWindowTest, EachPageOpensAtItsTop)
{
    setScene(Scene::withStuck);
    platform.simulatedInputAccess().setGranted(false);
    // No helper: the commands make the permission page taller than the window.
    location.protectedHelper = false;
    makeOwner();
    owner->show(WelcomePage::permission, {});
    ASSERT_NE(owner->window(), nullptr);
    Testing::drainEvents();
    QQuickItem* const scroll = named(QStringLiteral("welcomeScroll"));
    ASSERT_NE(scroll, nullptr);
    auto* const flick = scroll->property("flickable").value<QQuickItem*>();
    ASSERT_NE(flick, nullptr);
    // A flickable's content need not start at 0, so the top is read from it each time.
    const auto top = [flick] { return flick->property("originY").toReal(); };
    for (const WelcomePage next : { WelcomePage::tryIt, WelcomePage::done, WelcomePage::permission }) {
        SCOPED_TRACE(qPrintable(rawValue(next)));
        // The furthest the page scrolls. With content 900 high, a view of 500 and a top of 0, it
        // is 400.
        const qreal bottom = flick->property("contentHeight").toReal() - flick->height() + top();
        // A page that fits the window cannot be scrolled, and finding the next one at its top
        // would then prove nothing.
        ASSERT_GT(bottom, top());
        flick->setProperty("contentY", bottom);
        Testing::drainEvents();
        // Makes sure the scroll took hold before the page is changed.
        ASSERT_EQ(flick->property("contentY").toReal(), bottom);
        owner->view()->setPage(next);
        Testing::drainEvents();
        EXPECT_EQ(flick->property("contentY").toReal(), top());
        // The last round would otherwise start from Done. Try It has just been shown to be taller
        // than the window, so it can be scrolled again.
        if (next == WelcomePage::done)
            owner->view()->setPage(WelcomePage::tryIt);
        Testing::drainEvents();
    }
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qPrintable(qmlWarnings.join(QLatin1Char('\n')));
}

TEST_F(WelcomeWindowTest, TheFooterButtonsKeepOneWidthOnEveryVisit)
{
    makeOwner();
    owner->show(WelcomePage::welcome, {});
    ASSERT_NE(owner->window(), nullptr);
    Testing::drainEvents();
    // The width of each label's button, as first seen.
    QMap<QString, qreal> widths;
    // The first sight of a label stores its width, and later ones are compared with it. Next, for
    // example, stands on three pages, so it is compared within the first visit as well.
    const auto look = [&](int visit) {
        for (const WelcomeSteps::Button& button : WelcomeSteps::footer(owner->view()->page())) {
            QQuickItem* const item = named(QStringLiteral("footer-") + button.label);
            // An assertion in a lambda leaves only the lambda; the loop outside goes on to the
            // next page.
            ASSERT_NE(item, nullptr) << qPrintable(button.label);
            if (visit == 0 && !widths.contains(button.label))
                widths.insert(button.label, item->width());
            EXPECT_EQ(item->width(), widths.value(button.label))
                << qPrintable(button.label) << " on visit " << visit;
        }
    };
    for (const int visit : { 0, 1 }) {
        for (const WelcomePage page : WelcomeSteps::pages) {
            owner->view()->setPage(page);
            Testing::drainEvents();
            look(visit);
        }
    }
    // One width for all of them.
    EXPECT_EQ(QSet<qreal>(widths.begin(), widths.end()).size(), 1);
}

TEST_F(WelcomeWindowTest, ThePermissionPageShowsWhatItsFormSays)
{
    // The first three fields are the situation, the last three what must show. Asking without
    // getting access brings up the stubborn block; a helper that is not offered brings up the
    // manual one without any asking.
    const struct
    {
        bool granted;
        bool asked;
        bool protectedHelper;
        bool buttons;
        bool stubborn;
        bool manual;
    } cases[] = {
        { true, false, true, false, false, false },
        { false, false, true, true, false, false },
        { false, true, true, true, true, false },
        { false, false, false, true, false, true },
    };
    for (const auto& c : cases) {
        platform.simulatedInputAccess().setGranted(c.granted);
        location.protectedHelper = c.protectedHelper;
        makeOwner();
        owner->show(WelcomePage::permission, {});
        ASSERT_NE(owner->window(), nullptr);
        // The fixture's helper answers with status 0 but nothing grants the access, which is why
        // this case is stubborn yet shows no commands.
        if (c.asked)
            owner->view()->askForInputAccess();
        platform.virtualClock().advance(std::chrono::milliseconds(300));
        Testing::drainEvents();
        // An item that was not created counts as hidden, and isVisible() is also false when a
        // parent is hidden, so the checks hold however the page leaves a block out.
        const auto shown = [this](const char* name) {
            QQuickItem* item = named(QString::fromLatin1(name));
            return item && item->isVisible();
        };
        EXPECT_TRUE(shown("grantPill"));
        EXPECT_EQ(shown("grantedLine"), c.granted);
        EXPECT_EQ(shown("allowButton"), c.buttons);
        EXPECT_EQ(shown("stubbornBlock"), c.stubborn);
        EXPECT_EQ(shown("manualBlock"), c.manual);
        owner.reset();
    }
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qPrintable(qmlWarnings.join(QLatin1Char('\n')));
}

} // namespace
} // namespace Lumivane
