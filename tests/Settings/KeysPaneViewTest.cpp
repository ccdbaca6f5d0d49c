/*
 * Loads the Keys pane's QML into a live window over a KeysPane object and drives it with clicks
 * and key events, checking what the page shows and what the pane, the model and the helper
 * receive. The fixture's show builds the whole stack in order: pane object, window, then page. A
 * test that needs a helper changes the platform first and calls show again, which replaces what
 * SetUp built. Time comes from the platform's virtual clock, which the tests advance by hand, so
 * passing states such as "Asking…" can be checked. Helper runs and copied text land in lists on
 * the fixture.
 */
#include "Deck/Appearance.h"
#include "Deck/CopiedFlag.h"
#include "Deck/SavedToast.h"
#include "Lumivane/AppTestSupport.h"
#include "LumivaneCore/AccessibilityGrant.h"
#include "Settings/KeysPane.h"
#include "Settings/SettingsModelFixture.h"
#include "common/QtWarnings.h"
#include "common/RunUntil.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace Lumivane {
namespace {

// Both combinations hold the same two modifiers and differ in their first number alone, 0 against
// 11, so only the exact combination can account for a refusal.
constexpr KeyCombo takenByTheDesktop { 0, KeyCombo::control | KeyCombo::option };
constexpr KeyCombo free { 11, KeyCombo::control | KeyCombo::option };

// The Keys pane's own file over its model, in a window whose Escape shortcut counts.
class KeysPaneViewTest : public Testing::SettingsModelFixture
{
protected:
    // Without auto-advance, virtual time moves only when a test advances it. The default show
    // offers no helper, which is enough for the recorder tests.
    void SetUp() override
    {
        platform.virtualClock().setAutoAdvance(false);
        show({});
    }

    // The pane over a helper; none means none is offered.
    void show(std::optional<InputAccessHelper> helper)
    {
        // A second show finds the page of the first still in place. The page goes before the
        // window, and deleting it also takes it out of the window's children, so the window does
        // not free it again. Both go before the pane, because the page is bound to that object.
        delete page;
        page = nullptr;
        window.reset();
        // The new pane is built before the assignment destroys the old one; by then no page refers
        // to the old one.
        pane = std::make_unique<KeysPane>(model, toast, platform, platform.virtualClock(), notifications,
            recorder,
            KeysPane::Services {
                // The desktop claims one combination.
                .conflicts
                = { .desktopUse = [](const KeyCombo& combo) -> std::optional<ShortcutConflict::DesktopUse> {
                      // The whole combination is compared, key and modifiers, so control and
                      // option with another key count as unclaimed.
                      if (combo != takenByTheDesktop)
                          return std::nullopt;
                      return ShortcutConflict::DesktopUse { QStringLiteral("GNOME"),
                          QStringLiteral("Lock screen") };
                  } },
                .inputAccessHelper = std::move(helper),
                .copyText = [this](const QString& text) { copied.append(text); },
            });
        // Warnings from an earlier show are dropped here, so the check at the end of a test covers
        // only the page that test works on.
        Testing::QtWarnings::list().clear();
        warnings.emplace();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        // Tall enough for the whole pane with the manual commands showing, since nothing scrolls here.
        component.setData("import QtQuick\nWindow {\n"
                          "    width: 700; height: 1400; visible: true\n"
                          "    property int escapes: 0\n"
                          "    Shortcut { sequence: \"Escape\"; onActivated: escapes += 1 }\n}\n",
            QUrl(QStringLiteral("qrc:/test/Window.qml")));
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_NE(window, nullptr) << component.errorString().toStdString();
        // A Shortcut in QML acts only while its window is active, so the Escape count would stay
        // at 0 for the wrong reason if the test did not wait for activation.
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

        QQmlComponent paneFile(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Settings/KeysPane.qml")));
        // The pane is passed as an initial property, so it is set before the page's bindings are
        // first evaluated. The cast makes the QVariant hold a plain QObject pointer.
        page = qobject_cast<QQuickItem*>(paneFile.createWithInitialProperties(
            { { QStringLiteral("pane"), QVariant::fromValue(static_cast<QObject*>(pane.get())) } }));
        ASSERT_NE(page, nullptr) << paneFile.errorString().toStdString();
        // Two parents are needed. The QObject parent makes the window own the page and lets
        // findChild on the window reach the items in it; the parent item puts the page into the
        // scene, where it is drawn and gets clicks.
        page->setParent(window.get());
        page->setParentItem(window->contentItem());
        page->setWidth(660);
        // The pane is told that it appears only once its page is in the window. Draining events
        // then lets queued updates finish before the test looks at any item.
        pane->appear();
        Testing::drainEvents();
    }

    // The window goes first and takes the page with it, then the pane the page was bound to.
    // Moving the clock two seconds on lets timers due within that time fire, and their events are
    // drained while the fixture still stands. The appearance is shared by the whole process, so it
    // is set back to light for the next test.
    void TearDown() override
    {
        window.reset();
        pane.reset();
        platform.virtualClock().advance(std::chrono::seconds(2));
        Testing::drainEvents();
        warnings.reset();
        Appearance::shared().setDark(false);
    }

    // Gives the item's middle in scene coordinates, which are what a click on the window expects.
    // For a name that is not found it records a failure and returns the point 0, 0, so the test
    // goes on without following a null pointer.
    QPoint centreOf(const QString& name) const
    {
        auto* const item = window->findChild<QQuickItem*>(name);
        EXPECT_NE(item, nullptr) << name.toStdString();
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint() : QPoint();
    }

    // Held in an optional so that show can start a new one and TearDown can end it at a chosen
    // moment.
    std::optional<Testing::QtWarnings> warnings;
    SavedToast toast { platform.virtualClock() };
    // Finds an item by its objectName and returns null if there is none. Most callers follow the
    // pointer at once, so a renamed item in the QML has to be renamed here too.
    QQuickItem* named(const char* name) const { return window->findChild<QQuickItem*>(QLatin1String(name)); }
    // The click goes to the window and not to the item, so Qt Quick's own hit testing decides who
    // gets it, as with a real mouse.
    void click(const char* name)
    {
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(QLatin1String(name)));
    }
    // A helper that only root can change, whose runs the test answers.
    InputAccessHelper offeredHelper()
    {
        // The flag after the two paths marks the helper as offered; the tests for a missing helper
        // pass an empty path and false.
        return InputAccessHelper(
            { QStringLiteral("/usr/libexec/lumivane/lumivane-input-access"),
                QStringLiteral("/usr/bin/pkexec"), true },
            [this](QString program, QStringList arguments) -> QCoro::Task<InputAccessHelper::ProcessResult> {
                // The program and its arguments are stored as one list, so a test can compare the
                // full command line. The answer is read at the time of the run, so a test may
                // change it beforehand.
                runs.append(QStringList { program } + arguments);
                co_return answer;
            },
            [](const QString&) { return true; });
    }

    std::unique_ptr<KeysPane> pane;
    QStringList copied;
    QList<QStringList> runs;
    // With this default answer the pane reports that the system did not allow the run.
    InputAccessHelper::ProcessResult answer { true, 127, {} };
    // Members are destroyed in reverse order, so the engine, declared before the window, outlives
    // the objects made with it.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    // Not an owner: once show has parented the page, the window owns it.
    QQuickItem* page = nullptr;
};

TEST_F(KeysPaneViewTest, AClickOnTheRecorderListensAndItsKeysReachNothingElse)
{
    auto* const field = window->findChild<QQuickItem*>(QStringLiteral("shortcutRecorder"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(pane->capture()->area(), field);
    EXPECT_EQ(field->width(), 184);
    auto* const prompt = window->findChild<QQuickItem*>(QStringLiteral("pressKeys"));
    ASSERT_NE(prompt, nullptr);
    EXPECT_FALSE(prompt->isVisible());

    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(QStringLiteral("shortcutRecorder")));
    EXPECT_TRUE(pane->recording());
    EXPECT_TRUE(prompt->isVisible());

    // A key no stored position matches is taken too, and the window's own Escape does not act.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(pane->recording());
    EXPECT_EQ(window->property("escapes").toInt(), 0);

    // QTest::keyClick gives no native scan code, so this event is built by hand with scan code 9.
    // Both events carry Qt::Key_Escape, yet only this one ends the recording: the position
    // decides, not the Qt key.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, 9, 0, 0);
    QCoreApplication::sendEvent(window.get(), &escape);
    EXPECT_FALSE(pane->recording());
    EXPECT_FALSE(prompt->isVisible());
    // With the recorder idle the same key reaches the window again. The count of exactly 1 also
    // shows that the press which ended the recording was not counted.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(window->property("escapes").toInt(), 1);

    // A click on the recorder while it listens, and one on the step card, both end it.
    for (const QString& second : { QStringLiteral("shortcutRecorder"), QStringLiteral("stepCard") }) {
        // Each round starts with the recorder idle, so its first click must begin listening and
        // its second must end it.
        SCOPED_TRACE(second.toStdString());
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(QStringLiteral("shortcutRecorder")));
        EXPECT_TRUE(pane->recording());
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(second));
        EXPECT_FALSE(pane->recording());
    }
    // QML reports a failed binding or an unknown property as a warning and carries on, so the page
    // could be broken with every check above still passing.
    EXPECT_TRUE(Testing::QtWarnings::list().isEmpty())
        << Testing::QtWarnings::list().join(u'\n').toStdString();
}

TEST_F(KeysPaneViewTest, ARefusedShortcutShowsItsReasonWhileTheRecorderListens)
{
    auto* const problem = window->findChild<QQuickItem*>(QStringLiteral("shortcutProblem"));
    ASSERT_NE(problem, nullptr);
    EXPECT_FALSE(problem->isVisible());

    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(QStringLiteral("shortcutRecorder")));
    ASSERT_TRUE(pane->recording());
    // The combination is handed straight to the pane, which keeps this test independent of native
    // scan codes. A refusal leaves the recorder listening, so the next record needs no new click.
    pane->record(takenByTheDesktop);
    EXPECT_TRUE(pane->recording());
    EXPECT_TRUE(problem->isVisible());
    // The names GNOME and Lock screen come from the desktopUse answer given in show.
    EXPECT_EQ(problem->property("text").toString(),
        QStringLiteral("GNOME already uses ") + takenByTheDesktop.display()
            + QStringLiteral(" for Lock screen. Press another."));

    // A free one is stored and the reason goes.
    pane->record(free);
    EXPECT_FALSE(pane->recording());
    EXPECT_FALSE(problem->isVisible());
    EXPECT_EQ(model.settings().darkModeShortcut, free);
    EXPECT_TRUE(Testing::QtWarnings::list().isEmpty())
        << Testing::QtWarnings::list().join(u'\n').toStdString();
}

TEST_F(KeysPaneViewTest, WithTheHelperOfferedAllowRunsItAndARefusalShowsTheCommandsToCopy)
{
    // The grant is taken away before show, so the new pane starts without it.
    platform.simulatedInputAccess().setGranted(false);
    show(offeredHelper());
    QQuickItem* const allow = named("allowInputAccess");
    ASSERT_NE(allow, nullptr);
    EXPECT_TRUE(allow->isVisible());
    EXPECT_TRUE(allow->isEnabled());
    EXPECT_EQ(allow->property("text").toString(), QStringLiteral("Allow Input Access"));
    EXPECT_FALSE(named("commandsBlock")->isVisible());
    EXPECT_FALSE(named("helperNote")->isVisible());

    click("allowInputAccess");
    // The clock has not moved since the click, so the button stays in its waiting state and
    // nothing has run yet.
    EXPECT_EQ(allow->property("text").toString(), QStringLiteral("Asking…"));
    EXPECT_FALSE(allow->isEnabled());
    // The password prompt comes a moment after the click.
    EXPECT_TRUE(runs.isEmpty());
    platform.virtualClock().advance(std::chrono::milliseconds(200));
    // The run is a coroutine, so the test waits for its record instead of expecting it within the
    // advance.
    ASSERT_TRUE(Testing::runUntil([&] { return !runs.isEmpty(); }));
    // The helper is the only argument to pkexec; a further one would make the lists differ.
    EXPECT_EQ(runs.constFirst(),
        (QStringList { QStringLiteral("/usr/bin/pkexec"),
            QStringLiteral("/usr/libexec/lumivane/lumivane-input-access") }));
    ASSERT_TRUE(Testing::runUntil([&] { return named("runNote")->isVisible(); }));
    EXPECT_TRUE(named("runNote")->property("text").toString().startsWith(
        QStringLiteral("The system did not allow it.")));
    // After a refusal the button can be pressed again.
    EXPECT_TRUE(allow->isEnabled());

    // Refused: the commands show, and Copy says it copied them.
    QQuickItem* const commands = named("commandsBlock");
    ASSERT_TRUE(commands->isVisible());
    // One string is compared three ways: as the pane gives it, as the page shows it and as Copy
    // hands it over.
    const QString text = pane->inputAccess()->commands();
    EXPECT_TRUE(text.contains(QStringLiteral("sudo udevadm control --reload")));
    EXPECT_EQ(named("commandsText")->property("text").toString(), text);
    QQuickItem* const copy = named("copyCommandsButton");
    EXPECT_EQ(copy->property("text").toString(), QStringLiteral("Copy"));
    click("copyCommandsButton");
    EXPECT_EQ(copied, QStringList { text });
    EXPECT_EQ(copy->property("text").toString(), QStringLiteral("Copied"));
    // The label changes back after exactly the hold time that CopiedFlag declares, so a new value
    // there needs no change here.
    platform.virtualClock().advance(CopiedFlag::holdTime);
    ASSERT_TRUE(
        Testing::runUntil([&] { return copy->property("text").toString() == QStringLiteral("Copy"); }));
    EXPECT_TRUE(Testing::QtWarnings::list().isEmpty())
        << Testing::QtWarnings::list().join(u'\n').toStdString();
}

TEST_F(KeysPaneViewTest, HowToAllowShowsTheCommandsAndThenPointsAtThem)
{
    platform.simulatedInputAccess().setGranted(false);
    show(offeredHelper());
    QQuickItem* const commands = named("commandsBlock");
    ASSERT_NE(commands, nullptr);
    EXPECT_FALSE(commands->isVisible());
    click("howToAllow");
    EXPECT_TRUE(commands->isVisible());
    EXPECT_EQ(named("commandsText")->property("selectedText").toString(), QString());
    // Pressed again while they show: they are selected. (A second click at once would be a double click.)
    QMetaObject::invokeMethod(named("howToAllow"), "clicked");
    // The second press selects the whole text, from first character to last, and still does not
    // start the helper.
    EXPECT_EQ(named("commandsText")->property("selectedText").toString(), pane->inputAccess()->commands());
    EXPECT_TRUE(runs.isEmpty());
}

// The note names only the buttons that work; the commands, shown, break only between arguments.
TEST_F(KeysPaneViewTest, TheNoteNamesTheButtonsThatWorkAndNoNameBreaksAcrossLines)
{
    platform.simulatedInputAccess().setGranted(false);
    struct Case
    {
        const char* name;
        bool offered;
    };
    for (const Case& c : { Case { "helper offered", true }, Case { "no helper installed", false } }) {
        SCOPED_TRACE(c.name);
        // Each round builds a new pane, so commands opened in the first round do not carry over to
        // the second.
        show(c.offered ? offeredHelper()
                       : InputAccessHelper({ {}, QStringLiteral("/usr/bin/pkexec"), false }, {}));
        ASSERT_EQ(named("allowInputAccess")->isEnabled(), c.offered);
        const QString note = named("grantNote")->property("text").toString();
        EXPECT_FALSE(note.contains(QStringLiteral("Either button"))) << note.toStdString();
        EXPECT_EQ(note.contains(QStringLiteral("Allow Input Access")), c.offered) << note.toStdString();
        EXPECT_TRUE(note.contains(QStringLiteral("How to Allow shows"))) << note.toStdString();
        // With the helper offered this click reveals the commands. Without it they show from the
        // start, and the click leaves them visible.
        click("howToAllow");

        QQuickItem* const text = named("commandsText");
        ASSERT_TRUE(text->isVisible());
        const QString shown = text->property("text").toString();
        // Gives the vertical position of the line that holds a character. Two characters on the
        // same line give the same value, so a name that wraps shows up as two different ones.
        const auto top = [text](qsizetype at) {
            QRectF place;
            QMetaObject::invokeMethod(
                text, "positionToRectangle", Q_RETURN_ARG(QRectF, place), Q_ARG(int, int(at)));
            return place.y();
        };
        int names = 0;
        // Walks the text word by word. For "sudo udevadm" the first word runs from 0 to 4, so
        // characters 0 and 3 are compared; the scan then skips the space at 4 and starts the next
        // word at 5.
        for (qsizetype start = 0; start < shown.size();) {
            if (shown[start].isSpace()) {
                ++start;
                continue;
            }
            qsizetype end = start;
            while (end < shown.size() && !shown[end].isSpace())
                ++end;
            EXPECT_EQ(top(start), top(end - 1)) << shown.mid(start, end - start).toStdString();
            ++names;
            start = end;
        }
        // Without a minimum, an empty text would pass the loop with nothing compared.
        EXPECT_GT(names, 20);
        // What the note calls the rule is what the commands install.
        EXPECT_TRUE(note.contains(AccessibilityGrant::panePath()));
        // The space before and the line break after make the path a whole argument at the end of
        // its line, so a longer path that merely contains it does not match.
        EXPECT_TRUE(shown.contains(QLatin1Char(' ') + AccessibilityGrant::panePath() + QLatin1Char('\n')))
            << shown.toStdString();
    }
    EXPECT_TRUE(Testing::QtWarnings::list().isEmpty())
        << Testing::QtWarnings::list().join(u'\n').toStdString();
}

TEST_F(KeysPaneViewTest, WithoutTheHelperTheCommandsShowAndAllowSaysWhyNot)
{
    platform.simulatedInputAccess().setGranted(false);
    // The runner is empty too, which is enough here because the button is disabled and the test
    // does not press it.
    show(InputAccessHelper({ {}, QStringLiteral("/usr/bin/pkexec"), false }, {}));
    QQuickItem* const allow = named("allowInputAccess");
    ASSERT_NE(allow, nullptr);
    EXPECT_FALSE(allow->isEnabled());
    EXPECT_EQ(allow->property("text").toString(), QStringLiteral("Helper Not Installed"));
    EXPECT_TRUE(named("helperNote")->isVisible());
    EXPECT_TRUE(named("commandsBlock")->isVisible());
    EXPECT_TRUE(named("copyCommandsButton")->isVisible());

    // Once the grant arrives, none of it shows.
    platform.simulatedInputAccess().setGranted(true);
    // The pane reads the grant again here, and draining events lets the page follow before it is
    // checked.
    pane->refreshGrant();
    Testing::drainEvents();
    EXPECT_FALSE(named("commandsBlock")->isVisible());
    EXPECT_FALSE(named("helperNote")->isVisible());
    EXPECT_FALSE(allow->isVisible());
    EXPECT_TRUE(Testing::QtWarnings::list().isEmpty())
        << Testing::QtWarnings::list().join(u'\n').toStdString();
}

} // namespace
} // namespace Lumivane
