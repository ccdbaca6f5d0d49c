/*
 * Runs WindowKeeper on real QWindows with a virtual clock, a places file in a temporary folder and
 * a flight recorder writing beside it. A typical test shows a window, hands it to keep(), moves
 * it, advances the clock past the save delay, then reads the file back or looks at the recorded
 * event names. The services given to the keeper look at fixture fields when called, so a test can
 * turn a switch or change the screen's key halfway. The last test leaves the keeper aside and
 * checks how ScreenKey turns EDID bytes into a key and finds them by output name.
 */
#include "Lumivane/WindowKeeper.h"

#include "AppTestSupport.h"
#include "Lumivane/ScreenKey.h"
#include "LumivaneCore/FlightRecorder.h"
#include "VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace Lumivane {
namespace {

using namespace std::chrono_literals;
using Testing::drainEvents;

class WindowKeeperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, and the bodies use the
        // primary screen without a null check of their own.
        ASSERT_TRUE(folder.isValid());
        ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
        // Time has to stand still between calls of advance(), as some tests tell 249 ms from 250
        // ms.
        clock.setAutoAdvance(false);
    }

    // The test's own keepers and windows are gone by now, but the clock, recorder and folder are
    // not, so work still due within a second runs while the fixture's members exist.
    void TearDown() override { advance(1s); }

    // The lambdas capture the fixture and read its fields at each call, so a keeper must not
    // outlive the fixture. Only placesWindows is fixed when the keeper is made.
    std::unique_ptr<WindowKeeper> makeKeeper(bool placesWindows = true)
    {
        return std::make_unique<WindowKeeper>(clock,
            WindowKeeper::Services { recorder, placesPath(),
                [this](const QString& name) { return remembered(name); },
                [this](const QScreen*) { return screenKey; }, placesWindows,
                [this](QWindow*, QPointF at) -> std::optional<QString> {
                    // Answers the class name of the control under a point, or nothing where the
                    // window is bare. With the default rectangle (260, 10) is on the control and
                    // (20, 10) is not.
                    if (control.contains(at))
                        return QStringLiteral("QQuickButton");
                    return std::nullopt;
                } });
    }

    // A shown window at `frame`.
    std::unique_ptr<QWindow> window(const QRect& frame)
    {
        auto made = std::make_unique<QWindow>();
        made->setGeometry(frame);
        made->show();
        // The events of showing the window are used up here, before a test calls keep(), so they
        // are not mistaken for a move by the user.
        drainEvents();
        return made;
    }

    void moveTo(QWindow& window, const QRect& frame)
    {
        // Setting the geometry may only queue the move and resize events; a keeper has to have
        // seen them before the test advances the clock.
        window.setGeometry(frame);
        drainEvents();
    }

    void advance(Clock::Duration duration)
    {
        // The clock goes first: what falls due may queue events of its own, and these are drained
        // before the test looks at the result.
        clock.advance(duration);
        drainEvents();
    }

    bool remembered(const QString& name) const
    {
        // Settings has a switch to itself; every other window name shares the second one.
        return name == WindowPlaces::Name::settings ? rememberSettings : rememberOthers;
    }

    QString placesPath() const { return folder.filePath(QStringLiteral("window-places.json")); }

    WindowPlaces places() const
    {
        // A new store is made for each call, so the answer comes from the file and not from what a
        // keeper holds in memory. The second argument supplies empty places to start from.
        return JSONStore<WindowPlaces>(
            placesPath(), [] { return WindowPlaces(); }, recorder, clock)
            .load();
    }

    QStringList events()
    {
        // The names are read from the recorder's file, so what it still holds has to be written
        // out first.
        recorder.flush();
        return Testing::eventNames(Testing::diagnostics(folder.path()));
    }

    // Must stay above the recorder, which takes the folder's path when it is constructed. Members
    // go in reverse order, so the recorder is also gone before the folder is deleted.
    QTemporaryDir folder;
    VirtualClock clock;
    // Mutable because places() is const and still passes the recorder on to its store.
    mutable FlightRecorder recorder { clock, folder.path() };
    // The key given for whichever screen the keeper asks about; changing it stands for the window
    // being on another monitor.
    QString screenKey = QStringLiteral("screen-A");
    bool rememberSettings = true;
    bool rememberOthers = true;
    // Where the windows have a control.
    QRectF control { 250, 0, 40, 28 };
};

// A window that counts the double clicks that reach it.
class ClickedWindow : public QWindow
{
public:
    int doubleClicks = 0;

protected:
    // Runs only for a double click that was not filtered out on its way to the window, which is
    // how a test sees whether the keeper took it.
    void mouseDoubleClickEvent(QMouseEvent*) override { ++doubleClicks; }
};

// Both rectangles are 300 by 200 and differ by (50, 20) in position, so a plain restore shows in
// the position alone.
const QRect opened(100, 100, 300, 200);
const QRect dragged(150, 120, 300, 200);

TEST_F(WindowKeeperTest, AWindowIsKeptMovedAndPutBackWhenReopened)
{
    auto keeper = makeKeeper();
    auto first = window(opened);
    // False means that nothing was restored: no place is saved yet, and the window stays where it
    // was opened.
    EXPECT_FALSE(keeper->keep(first.get(), WindowPlaces::Name::settings));
    EXPECT_EQ(first->geometry(), opened);
    EXPECT_TRUE(keeper->isKept(first.get()));

    moveTo(*first, dragged);
    advance(250ms);
    ASSERT_TRUE(places().byWindow.contains(WindowPlaces::Name::settings));
    // The first window goes before the second takes the same name, as when a user closes and
    // reopens it.
    first.reset();

    auto second = window(opened);
    EXPECT_TRUE(keeper->keep(second.get(), WindowPlaces::Name::settings));
    drainEvents();
    EXPECT_EQ(second->geometry(), dragged);
    EXPECT_TRUE(events().contains(QStringLiteral("window-restored")));
    // The keeper's own move is not saved again as the user's.
    const QByteArray before = Testing::readFile(placesPath());
    // With the file gone, a save caused by the restore itself would create it again. One second is
    // well past the 250 ms delay, so absence then means no save was pending.
    QFile::remove(placesPath());
    advance(1s);
    EXPECT_FALSE(QFile::exists(placesPath())) << before.constData();
}

TEST_F(WindowKeeperTest, ADragSavesOnceAQuarterSecondAfterItsLastMove)
{
    auto keeper = makeKeeper();
    auto kept = window(opened);
    keeper->keep(kept.get(), WindowPlaces::Name::welcome);
    // The moves come at 0, 100 and 200 ms and the loop ends at 300 ms. Adding 149 ms makes 449,
    // which is 249 after the last move, and one more makes 250. A delay counted from the first
    // move would already have saved at 250 ms.
    for (int step = 1; step <= 3; ++step) {
        moveTo(*kept, opened.translated(step * 10, 0));
        advance(100ms);
    }
    advance(149ms);
    EXPECT_FALSE(QFile::exists(placesPath()));
    advance(1ms);
    const WindowPlaces saved = places();
    ASSERT_TRUE(saved.byWindow.contains(WindowPlaces::Name::welcome));
    // Places are held by window name and, within that, by the key of the display.
    const WindowPlace place = saved.byWindow.value(WindowPlaces::Name::welcome).byDisplay.value(screenKey);
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    // The position is stored relative to the screen's available area: the last move put the left
    // edge at 100 + 30 = 130, from which that area's left edge is taken.
    EXPECT_EQ(place.x, 130 - visible.left());
    EXPECT_EQ(place.width, 300);
}

TEST_F(WindowKeeperTest, AKeeperGoneBeforeItsSaveIsDueSavesNothing)
{
    auto keeper = makeKeeper();
    auto kept = window(opened);
    keeper->keep(kept.get(), WindowPlaces::Name::settings);
    moveTo(*kept, dragged);
    // The window outlives its keeper here and the save is still pending, so destroying the keeper
    // has to cancel it.
    keeper.reset();
    advance(1s);
    EXPECT_FALSE(QFile::exists(placesPath()));
}

TEST_F(WindowKeeperTest, TheRememberSwitchesHoldPerWindowName)
{
    rememberSettings = false;
    auto keeper = makeKeeper();
    auto settings = window(opened);
    auto welcome = window(opened);
    keeper->keep(settings.get(), WindowPlaces::Name::settings);
    keeper->keep(welcome.get(), WindowPlaces::Name::welcome);
    // Both windows make the same move and share one keeper, so only the switch for their names can
    // account for the difference in the file.
    moveTo(*settings, dragged);
    moveTo(*welcome, dragged);
    advance(250ms);
    EXPECT_FALSE(places().byWindow.contains(WindowPlaces::Name::settings));
    EXPECT_TRUE(places().byWindow.contains(WindowPlaces::Name::welcome));

    // A saved place is not restored either while the switch is off.
    rememberSettings = true;
    // Puts a settings place into the file first. Without one, keep() would return false below
    // whatever the switch said.
    moveTo(*settings, dragged.translated(5, 5));
    advance(250ms);
    rememberSettings = false;
    auto reopened = window(opened);
    EXPECT_FALSE(keeper->keep(reopened.get(), WindowPlaces::Name::settings));
}

TEST_F(WindowKeeperTest, ASaveSoonAfterAScreenChangeIsSkipped)
{
    struct Case
    {
        // The time from the screen change to the moment the save falls due, not to the move that
        // causes it.
        Clock::Duration saveAfterChange;
        bool saved;
    };
    for (const Case& c : { Case { 1490ms, false }, Case { 1510ms, true } }) {
        SCOPED_TRACE(c.saveAfterChange.count());
        QFile::remove(placesPath());
        // The recorder's file carries over from one case to the next, so only the increase is
        // compared.
        const qsizetype skippedBefore = events().count(QStringLiteral("window-place-skipped"));
        auto keeper = makeKeeper();
        auto kept = window(opened);
        keeper->keep(kept.get(), WindowPlaces::Name::report);
        keeper->screensChanged();
        // The delay is taken off so that the save lands on the wanted moment: for 1490 ms the move
        // comes at 1240 ms and its save 250 ms later. The two cases put the limit between 1490 and
        // 1510 ms.
        advance(c.saveAfterChange - WindowKeeper::saveDelay);
        moveTo(*kept, dragged);
        advance(WindowKeeper::saveDelay);
        EXPECT_EQ(QFile::exists(placesPath()), c.saved);
        EXPECT_EQ(events().count(QStringLiteral("window-place-skipped")) - skippedBefore, c.saved ? 0 : 1);
    }
}

TEST_F(WindowKeeperTest, ARestoreFallsBackToTheFirstScreenWithAPlace)
{
    // Last on a monitor that is gone; a place is remembered for the one now connected.
    WindowPlaces memory;
    const QRectF visible(QGuiApplication::primaryScreen()->availableGeometry());
    // The order matters: the connected screen is remembered first and the missing one second, so
    // the latest place belongs to a monitor that cannot be used.
    memory.remember(QRectF(dragged), WindowPlaces::Name::update, screenKey, visible);
    memory.remember(
        QRectF(opened), WindowPlaces::Name::update, QStringLiteral("gone"), QRectF(0, 0, 2560, 1440));
    JSONStore<WindowPlaces>(
        placesPath(), [] { return WindowPlaces(); }, recorder, clock)
        .save(memory);

    auto keeper = makeKeeper();
    auto kept = window(QRect(0, 0, 300, 200));
    EXPECT_TRUE(keeper->keep(kept.get(), WindowPlaces::Name::update));
    drainEvents();
    EXPECT_EQ(kept->geometry(), dragged);

    // Neither remembered display matches this key, so there is nothing to fall back to and keep()
    // reports no restore.
    screenKey = QStringLiteral("screen-B");
    auto elsewhere = window(QRect(0, 0, 300, 200));
    EXPECT_FALSE(keeper->keep(elsewhere.get(), WindowPlaces::Name::update));
}

TEST_F(WindowKeeperTest, WhereTheCompositorPlacesWindowsOnlyTheSizeComesBack)
{
    WindowPlaces memory;
    // The saved rectangle is at (150, 120) and measures 400 by 250, so both its position and its
    // size differ from those of the window opened below.
    memory.remember(QRectF(dragged.adjusted(0, 0, 100, 50)), WindowPlaces::Name::settings, screenKey,
        QRectF(QGuiApplication::primaryScreen()->availableGeometry()));
    JSONStore<WindowPlaces>(
        placesPath(), [] { return WindowPlaces(); }, recorder, clock)
        .save(memory);
    auto keeper = makeKeeper(false);
    auto kept = window(QRect(20, 30, 300, 200));
    // Bringing back the size alone still counts as a restore. The window stays at (20, 30) and
    // grows from 300 by 200 to 400 by 250.
    EXPECT_TRUE(keeper->keep(kept.get(), WindowPlaces::Name::settings));
    drainEvents();
    EXPECT_EQ(kept->geometry(), QRect(20, 30, 400, 250));
}

TEST_F(WindowKeeperTest, KeepingAWindowTwiceLeavesOneKeeperAndAGoneWindowIsDropped)
{
    auto keeper = makeKeeper();
    auto kept = window(opened);
    keeper->keep(kept.get(), WindowPlaces::Name::settings);
    // The second name replaces the first, so the move below is saved once, under welcome, and
    // leaves nothing under settings.
    keeper->keep(kept.get(), WindowPlaces::Name::welcome);
    moveTo(*kept, dragged);
    advance(250ms);
    EXPECT_FALSE(places().byWindow.contains(WindowPlaces::Name::settings));
    EXPECT_TRUE(places().byWindow.contains(WindowPlaces::Name::welcome));

    QWindow* gone = kept.get();
    kept.reset();
    auto other = window(opened);
    keeper->keep(other.get(), WindowPlaces::Name::report);
    EXPECT_FALSE(keeper->isKept(gone));
    EXPECT_TRUE(keeper->isKept(other.get()));
}

TEST_F(WindowKeeperTest, RecentringForgetsThePlacesAndCentresOnTheScreen)
{
    auto keeper = makeKeeper();
    auto kept = window(opened);
    keeper->keep(kept.get(), WindowPlaces::Name::settings);
    moveTo(*kept, dragged);
    advance(250ms);
    ASSERT_TRUE(places().byWindow.contains(WindowPlaces::Name::settings));

    keeper->recenter(kept.get());
    drainEvents();
    // Waits past the save delay, so a place written because of the keeper's own centring move
    // would show up in the check below.
    advance(1s);
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(kept->geometry().center(), visible.center());
    EXPECT_FALSE(places().byWindow.contains(WindowPlaces::Name::settings));
    EXPECT_TRUE(events().contains(QStringLiteral("window-recentered")));
}

// A double click in a window's top strip, away from its controls, puts it back in the middle and forgets
// its places; on a control the click is the control's; anywhere else, or any other click, is not the
// keeper's.
TEST_F(WindowKeeperTest, ADoubleClickInTheTopStripPutsTheWindowBackInTheMiddle)
{
    // The defaults describe a left double click that reaches the window and moves nothing; a row
    // spells out only as far as it differs.
    struct Case
    {
        const char* what;
        // In the window's own coordinates, so a negative y lies above its content.
        QPoint at;
        bool doubleClick = true;
        Qt::MouseButton button = Qt::LeftButton;
        bool fullScreen = false;
        bool recentres = false;
        bool reachesWindow = true;
        // An event name that the click has to record, or null where none is asked for.
        const char* recorded = nullptr;
    };
    // The strip includes y = 28 and ends before 29. A click that recentres is kept from the
    // window, while one on a control is passed on and recorded. In full screen the double click
    // neither recentres nor arrives.
    const Case cases[] = {
        { "empty strip", { 20, 10 }, true, Qt::LeftButton, false, true, false, "window-recentered" },
        { "strip's lower edge", { 20, 28 }, true, Qt::LeftButton, false, true, false, "window-recentered" },
        { "below the strip", { 20, 29 }, true },
        // On the window manager's title bar or frame, above the content.
        { "above the content", { 20, -5 }, true },
        { "single click", { 20, 10 }, false },
        { "right button", { 20, 10 }, true, Qt::RightButton },
        { "on a control", { 260, 10 }, true, Qt::LeftButton, false, false, true, "window-strip-control" },
        { "full screen", { 20, 10 }, true, Qt::LeftButton, true, false, false },
    };
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the place saved by the case before would be restored by keep().
        QFile::remove(placesPath());
        auto keeper = makeKeeper();
        // Declared after the keeper and so destroyed before it: the keeper sees its window go.
        ClickedWindow kept;
        kept.setGeometry(opened);
        kept.show();
        drainEvents();
        keeper->keep(&kept, WindowPlaces::Name::settings);
        moveTo(kept, dragged);
        advance(250ms);
        ASSERT_TRUE(places().byWindow.contains(WindowPlaces::Name::settings));
        // Full screen comes only after an ordinary place has been saved, so the setup is the same
        // for all the rows.
        if (c.fullScreen) {
            kept.setWindowStates(Qt::WindowFullScreen);
            drainEvents();
        }
        const QRect before = kept.geometry();
        // Counted after the setup, so that only events caused by the click are looked at below.
        const qsizetype recordedBefore = events().size();

        // As the window system hands them over: a press and release, and for a double click a second
        // press, the double click, and its release.
        QList<QEvent::Type> sequence { QEvent::MouseButtonPress, QEvent::MouseButtonRelease };
        if (c.doubleClick)
            sequence << QEvent::MouseButtonPress << QEvent::MouseButtonDblClick << QEvent::MouseButtonRelease;
        for (const QEvent::Type type : sequence) {
            // A release carries the button that went up but lists none as still held, while the
            // other events list it as held.
            QMouseEvent event(type, QPointF(c.at), kept.mapToGlobal(QPointF(c.at)), c.button,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(c.button), {});
            // sendEvent delivers at once and passes through the window's event filters before its
            // handlers.
            QCoreApplication::sendEvent(&kept, &event);
        }
        drainEvents();
        // Long enough for a save caused by the click to reach the file.
        advance(1s);

        if (c.recentres) {
            EXPECT_EQ(kept.geometry().center(), visible.center());
            EXPECT_FALSE(places().byWindow.contains(WindowPlaces::Name::settings));
        } else {
            EXPECT_EQ(kept.geometry(), before);
        }
        // The single-click row expects 0 although its reachesWindow is true, since it sends no
        // double click.
        EXPECT_EQ(kept.doubleClicks, c.doubleClick && c.reachesWindow ? 1 : 0);
        const QStringList added = events().mid(recordedBefore);
        if (c.recorded) {
            EXPECT_TRUE(added.contains(QString::fromLatin1(c.recorded))) << added.join(u' ').toStdString();
        }
        EXPECT_FALSE(added.contains(QStringLiteral("window-recentered")) && !c.recentres);
    }
}

TEST_F(WindowKeeperTest, AFullScreenWindowIsNeverSaved)
{
    auto keeper = makeKeeper();
    auto kept = window(opened);
    keeper->keep(kept.get(), WindowPlaces::Name::settings);
    // Changing to full screen may alter the geometry just as a move does, yet no file may appear
    // even after a full second.
    kept->showFullScreen();
    drainEvents();
    advance(1s);
    EXPECT_FALSE(QFile::exists(placesPath()));
}

TEST(ScreenKeyTest, AnEDIDGivesAStableKeyAndIsFoundByItsOutputName)
{
    QTemporaryDir drm;
    ASSERT_TRUE(drm.isValid());
    // An EDID base block is 128 bytes long. The content is mere filler, as the key only has to be
    // the same for equal bytes and differ for others.
    const QByteArray edid = QByteArray(128, '\x11');
    ASSERT_TRUE(QDir(drm.path()).mkpath(QStringLiteral("card0-HDMI-A-1")));
    ASSERT_TRUE(QDir(drm.path()).mkpath(QStringLiteral("card0-DP-2")));
    Testing::writeFile(drm.filePath(QStringLiteral("card0-HDMI-A-1/edid")), edid);
    // This connector has its folder but an empty file, as Linux shows one with no monitor
    // attached.
    Testing::writeFile(drm.filePath(QStringLiteral("card0-DP-2/edid")), QByteArray());

    const QString key = ScreenKey::fromEDID(edid);
    // As long as a UUID written with its hyphens.
    EXPECT_EQ(key.size(), 36);
    EXPECT_EQ(key, ScreenKey::fromEDID(edid));
    EXPECT_NE(key, ScreenKey::fromEDID(QByteArray(128, '\x12')));
    // No bytes give no key, so that screens without an EDID do not end up sharing one.
    EXPECT_TRUE(ScreenKey::fromEDID({}).isEmpty());

    struct Case
    {
        const char* output;
        bool found;
    };
    // HDMI-1 has to find the folder of HDMI-A-1, as the two names differ only in the connector
    // letter. DP-2 has an empty file, DP-1 has no folder, and a name with a path in it or an empty
    // one must match nothing.
    for (const Case& c : { Case { "HDMI-A-1", true }, Case { "HDMI-1", true }, Case { "DP-2", false },
             Case { "DP-1", false }, Case { "../card0-HDMI-A-1", false }, Case { "", false } }) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(ScreenKey::edidOf(QString::fromLatin1(c.output), drm.path()) == edid, c.found);
    }
}

} // namespace
} // namespace Lumivane
