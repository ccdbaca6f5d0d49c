/*
 * Drives the real on-screen window, a Qt Quick view, through shows of readings and checks its
 * flags, position, size, contents and visibility. A show takes a reading, a display number and
 * seconds; it makes the window if there is none, fills the card, places it by the screens the
 * fixture supplies and starts the wait that ends in the fade. The last tests take the card's
 * outline and the conversion of platform screens on their own, through static calls.
 */
#include "Panel/OnScreenDisplayWindow.h"

#include "Deck/IconRegistry.h"
#include "Platform/Simulated/VirtualClock.h"
#include "common/RunUntil.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QScreen>
#include <gtest/gtest.h>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace {

class OnScreenDisplayWindowTest : public testing::Test
{
protected:
    void SetUp() override { clock.setAutoAdvance(false); }
    void TearDown() override
    {
        pass(std::chrono::seconds(100'000));
        pass(1s);
    }

    void pass(Clock::Duration duration)
    {
        QCoreApplication::processEvents();
        clock.advance(duration);
        QCoreApplication::processEvents();
    }

    VirtualClock clock;
    // The display asks for this list through the lambda below, so a test moves the card by
    // assigning it before a show. It must be declared ahead of the display that reads it.
    QList<ScreenFrame> screens;
    OnScreenDisplayWindow display { clock, [this] { return screens; } };
    const HUDReading brightness { QStringLiteral("Monitor"), QStringLiteral("sun.max.fill"), 0.5, {}, {} };
};

} // namespace

TEST_F(OnScreenDisplayWindowTest, MadeAtTheFirstShowAsAWindowThatTakesNothing)
{
    EXPECT_EQ(display.window(), nullptr);
    display.show(brightness, 1, 2);
    ASSERT_NE(display.window(), nullptr);
    EXPECT_TRUE(display.loadErrors().isEmpty()) << qPrintable(display.loadErrors());

    const Qt::WindowFlags flags = display.window()->flags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // As large as the card it draws, which is square for a level.
    EXPECT_EQ(display.window()->size(), QSize(236, 236));
    EXPECT_EQ(display.window()->color(), QColor(Qt::transparent));

    QQuickWindow* first = display.window();
    display.show(brightness, 1, 2);
    EXPECT_EQ(display.window(), first) << "one window, reused";
}

TEST_F(OnScreenDisplayWindowTest, ToolTipOnX11AndToolOnWayland)
{
    // Window types share bits, so the type is compared as a whole under the mask; testing one flag
    // could also match other types.
    EXPECT_EQ(OnScreenDisplayWindow::windowFlags(false) & Qt::WindowType_Mask, Qt::ToolTip);
    EXPECT_EQ(OnScreenDisplayWindow::windowFlags(true) & Qt::WindowType_Mask, Qt::Tool);
    for (const bool wayland : { false, true }) {
        EXPECT_TRUE(OnScreenDisplayWindow::windowFlags(wayland).testFlag(Qt::WindowTransparentForInput));
        EXPECT_TRUE(OnScreenDisplayWindow::windowFlags(wayland).testFlag(Qt::WindowDoesNotAcceptFocus));
    }
}

TEST_F(OnScreenDisplayWindowTest, PlacedOnTheScreenOfTheDisplayElseTheMainOne)
{
    // The second screen's centre is at 1000 + 1000 = 2000 and its bottom edge at 800; a tenth of
    // its height less gives 700, so the card starts at (1882, 464). Display 42 is on neither
    // screen and falls back to the main one.
    screens = { { 7, QRectF(0, 0, 1000, 800), true }, { 9, QRectF(1000, -200, 2000, 1000), false } };
    const struct
    {
        std::uint32_t display;
        QPoint topLeft;
    } cases[] = {
        // Centred across the screen, the bottom edge a tenth of the height above the screen's.
        { 9, QPoint(2000 - 118, -200 + 900 - 236) },
        { 7, QPoint(500 - 118, 720 - 236) },
        { 42, QPoint(500 - 118, 720 - 236) },
    };
    for (const auto& check : cases) {
        display.show(brightness, check.display, 2);
        EXPECT_EQ(display.window()->position(), check.topLeft) << "display " << check.display;
    }
}

// The simulated platform knows no screens: the card goes to the desktop's main screen.
TEST_F(OnScreenDisplayWindowTest, TheDesktopsMainScreenWhenThePlatformKnowsNone)
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    const QRect main = primary->geometry();
    // With no platform screens, the conversion itself supplies the desktop's main screen. An empty
    // list handed to the display would leave the window where it is, as a later test shows.
    screens = OnScreenDisplayWindow::framesOf({});
    display.show(brightness, 5, 2);
    // Centred across it, the bottom edge a tenth of its height above its bottom edge.
    const QPointF expected(main.left() + main.width() / 2.0 - 118, main.top() + 0.9 * main.height() - 236);
    EXPECT_EQ(display.window()->position(), expected.toPoint());
}

TEST_F(OnScreenDisplayWindowTest, AReadingsSymbolIsDrawnOrStoodInFor)
{
    const struct
    {
        QString symbol;
        QString shown;
    } cases[] = {
        { QStringLiteral("moon"), QStringLiteral("moon") },
        { QStringLiteral("sun.max.fill"), QStringLiteral("sun.max.fill") },
        { QStringLiteral("no.such.symbol"), QStringLiteral("slider.horizontal.3") },
        { QString(), QStringLiteral("slider.horizontal.3") },
    };
    for (const auto& c : cases) {
        display.show({ QStringLiteral("Monitor"), c.symbol, 0.5, QStringLiteral("Night"), {} }, 1, 2);
        EXPECT_EQ(display.symbol(), c.shown) << c.symbol.toStdString();
        // The substitute must itself have a drawing, or an unknown symbol would leave the card
        // without an icon.
        EXPECT_FALSE(Lumivane::IconRegistry::path(display.symbol()).isEmpty()) << c.symbol.toStdString();
    }
}

TEST_F(OnScreenDisplayWindowTest, StaysWhereItIsWithoutAnyScreen)
{
    screens = { { 7, QRectF(0, 0, 1000, 800), true } };
    display.show(brightness, 7, 2);
    const QPoint before = display.window()->position();
    // An empty list has neither the display's screen nor a main one, so there is nothing to place
    // by and the last position, (382, 484), stays.
    screens.clear();
    display.show(brightness, 7, 2);
    EXPECT_EQ(display.window()->position(), before);
}

TEST_F(OnScreenDisplayWindowTest, ShownForItsSecondsThenFadedAndTakenOff)
{
    display.show(brightness, 1, 1.5);
    EXPECT_TRUE(display.window()->isVisible());
    EXPECT_TRUE(display.isCardVisible());

    pass(1500ms);
    EXPECT_FALSE(display.isCardVisible());
    EXPECT_TRUE(display.window()->isVisible()) << "the card fades on screen";
    pass(260ms);
    EXPECT_FALSE(display.window()->isVisible());

    display.show(brightness, 1, 1);
    EXPECT_TRUE(display.window()->isVisible()) << "shown again";
}

TEST_F(OnScreenDisplayWindowTest, AShowDuringTheFadeKeepsTheWindowUp)
{
    display.show(brightness, 1, 1);
    // The card hides at 1000 ms and is shown again at 1100 ms. At 1300 ms the old fade, due to end
    // at 1260 ms, is past, while the new hide waits until 2100 ms.
    pass(1000ms);
    pass(100ms);
    display.show(brightness, 1, 1);
    pass(200ms);
    EXPECT_TRUE(display.window()->isVisible());
    EXPECT_TRUE(display.isCardVisible());
}

TEST_F(OnScreenDisplayWindowTest, TheCardReadsTheReading)
{
    display.show({ QStringLiteral("Monitor"), QStringLiteral("exclamationmark.triangle.fill"), 0.97,
                     QStringLiteral("Evening"), QStringLiteral("It did not answer.") },
        1, 2);
    EXPECT_EQ(display.displayName(), QStringLiteral("Monitor"));
    EXPECT_EQ(display.caption(), QStringLiteral("Evening"));
    EXPECT_EQ(display.problem(), QStringLiteral("It did not answer."));
    EXPECT_EQ(display.litSegments(), 16);

    // This reading has neither caption nor problem, so the texts of the last one must be cleared,
    // not kept.
    display.show(brightness, 1, 2);
    EXPECT_EQ(display.caption(), QString());
    EXPECT_EQ(display.problem(), QString());
    EXPECT_EQ(display.litSegments(), 8);
}

// A problem's longer text makes the card taller: the window grows upward with it, its bottom edge where
// the screen puts it, and shrinks back for the next level.
TEST_F(OnScreenDisplayWindowTest, TheWindowIsTheCardAndItsBottomEdgeStaysWhenTheCardGrows)
{
    screens = { { 7, QRectF(0, 0, 1000, 800), true } };
    display.show(brightness, 7, 2);
    QQuickWindow* window = display.window();
    ASSERT_NE(window, nullptr);
    const QRect level = window->geometry();
    EXPECT_EQ(level, QRect(500 - 118, 720 - 236, 236, 236));
    auto* root = qobject_cast<QQuickView*>(window)->rootObject();
    ASSERT_NE(root, nullptr);
    auto* card = root->findChild<QQuickItem*>(QStringLiteral("card"));
    ASSERT_NE(card, nullptr);

    display.show({ QStringLiteral("Monitor"), QStringLiteral("exclamationmark.triangle.fill"), 0,
                     QStringLiteral("Evening"),
                     QStringLiteral("The monitor did not take the new level. It may be asleep, or its "
                                    "settings may keep other programs from changing it; try its own "
                                    "buttons, or check the cable and the port it is plugged into.") },
        7, 2);
    // The new height follows the text's layout and need not be there when show returns, so the
    // test waits for it.
    EXPECT_TRUE(Testing::runUntil([&] { return window->height() > 236; }))
        << "window " << window->height() << ", card " << card->height();
    const QRect problem = window->geometry();
    EXPECT_EQ(problem.size(), QSize(236, int(card->height())));
    // QRect's bottom() is top plus height less 1, so equal values mean the same lower edge
    // whatever the heights; the growth goes into the top.
    EXPECT_EQ(problem.bottom(), level.bottom());
    EXPECT_EQ(problem.left(), level.left());
    // The card fills the window (its grow-in scales it about its centre, not its frame).
    EXPECT_EQ(QRectF(card->position(), card->size()), QRectF(0, 0, problem.width(), problem.height()));

    display.show(brightness, 7, 2);
    EXPECT_TRUE(Testing::runUntil([&] { return window->height() == 236; }));
    EXPECT_EQ(window->geometry(), level);
}

// Without a compositor the window takes the card's outline, its rounded corners cut away.
TEST(OnScreenDisplayShape, TheCardsOutline)
{
    // Pixels run from 0 to 235, so 235 is the last one inside. The middle of each side belongs to
    // the card, while the corners are cut: (3, 3) is outside and (26, 26) inside.
    const QRegion card = OnScreenDisplayWindow::cardShape(QSize(236, 236));
    EXPECT_EQ(card.boundingRect(), QRect(0, 0, 236, 236));
    const struct
    {
        QPoint point;
        bool inside;
    } points[] = {
        { { 118, 118 }, true },
        { { 118, 0 }, true },
        { { 0, 118 }, true },
        { { 235, 118 }, true },
        { { 118, 235 }, true },
        { { 26, 26 }, true },
        { { 0, 0 }, false },
        { { 3, 3 }, false },
        { { 235, 0 }, false },
        { { 0, 235 }, false },
        { { 232, 232 }, false },
    };
    for (const auto& p : points)
        EXPECT_EQ(card.contains(p.point), p.inside) << p.point.x() << "," << p.point.y();
    // The corners have to follow the height: (1, 299) is in the last row of a 300 high card, at
    // its rounded lower left corner.
    const QRegion tall = OnScreenDisplayWindow::cardShape(QSize(236, 300));
    EXPECT_TRUE(tall.contains(QPoint(0, 150)));
    EXPECT_FALSE(tall.contains(QPoint(1, 299)));
    // A default QSize is invalid, with -1 for both sides, and has to give an empty region.
    EXPECT_TRUE(OnScreenDisplayWindow::cardShape(QSize()).isEmpty());
}

TEST(OnScreenDisplayScreens, PlatformScreensInWindowCoordinates)
{
    const QScreen* desktop = QGuiApplication::primaryScreen();
    ASSERT_NE(desktop, nullptr);
    // Platform rectangles are divided by the pixel ratio unless the desktop knows the screen by
    // name. At a ratio of 2, (100, 50) sized 200 by 100 becomes (50, 25) sized 100 by 50.
    const qreal ratio = desktop->devicePixelRatio();
    const std::vector<Screen> screens = {
        { 3, desktop->name(), QRect(0, 0, 10, 10), true },
        { 4, QStringLiteral("no such screen"), QRect(100, 50, 200, 100), false },
        { 5, QString(), QRect(0, 0, 10, 10), false },
    };
    const QList<ScreenFrame> frames = OnScreenDisplayWindow::framesOf(screens);
    // The first screen is a main one, so no desktop screen is appended as a fourth.
    ASSERT_EQ(frames.size(), 3);
    // A screen the desktop names takes the desktop's geometry; an unnamed one never matches.
    const QRectF named
        = desktop->name().isEmpty() ? QRectF(0, 0, 10 / ratio, 10 / ratio) : QRectF(desktop->geometry());
    EXPECT_EQ(frames[0], (ScreenFrame { 3, named, true }));
    EXPECT_EQ(
        frames[1], (ScreenFrame { 4, QRectF(100 / ratio, 50 / ratio, 200 / ratio, 100 / ratio), false }));
    EXPECT_EQ(frames[2], (ScreenFrame { 5, QRectF(0, 0, 10 / ratio, 10 / ratio), false }));
}
