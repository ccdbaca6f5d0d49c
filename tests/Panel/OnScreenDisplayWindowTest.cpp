#include "Panel/OnScreenDisplayWindow.h"

#include "Deck/IconRegistry.h"
#include "Platform/Simulated/VirtualClock.h"

#include <QCoreApplication>
#include <QGuiApplication>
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
    EXPECT_EQ(display.window()->size(), QSize(236, 330));
    EXPECT_EQ(display.window()->color(), QColor(Qt::transparent));

    QQuickWindow* first = display.window();
    display.show(brightness, 1, 2);
    EXPECT_EQ(display.window(), first) << "one window, reused";
}

TEST_F(OnScreenDisplayWindowTest, ToolTipOnX11AndToolOnWayland)
{
    EXPECT_EQ(OnScreenDisplayWindow::windowFlags(false) & Qt::WindowType_Mask, Qt::ToolTip);
    EXPECT_EQ(OnScreenDisplayWindow::windowFlags(true) & Qt::WindowType_Mask, Qt::Tool);
    for (const bool wayland : { false, true }) {
        EXPECT_TRUE(OnScreenDisplayWindow::windowFlags(wayland).testFlag(Qt::WindowTransparentForInput));
        EXPECT_TRUE(OnScreenDisplayWindow::windowFlags(wayland).testFlag(Qt::WindowDoesNotAcceptFocus));
    }
}

TEST_F(OnScreenDisplayWindowTest, PlacedOnTheScreenOfTheDisplayElseTheMainOne)
{
    screens = { { 7, QRectF(0, 0, 1000, 800), true }, { 9, QRectF(1000, -200, 2000, 1000), false } };
    const struct
    {
        std::uint32_t display;
        QPoint topLeft;
    } cases[] = {
        // Centred across the screen, the bottom edge a tenth of the height above the screen's.
        { 9, QPoint(2000 - 118, -200 + 900 - 330) },
        { 7, QPoint(500 - 118, 720 - 330) },
        { 42, QPoint(500 - 118, 720 - 330) },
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
    screens = OnScreenDisplayWindow::framesOf({});
    display.show(brightness, 5, 2);
    // Centred across it, the bottom edge a tenth of its height above its bottom edge.
    const QPointF expected(main.left() + main.width() / 2.0 - 118, main.top() + 0.9 * main.height() - 330);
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
        EXPECT_FALSE(Lumivane::IconRegistry::path(display.symbol()).isEmpty()) << c.symbol.toStdString();
    }
}

TEST_F(OnScreenDisplayWindowTest, StaysWhereItIsWithoutAnyScreen)
{
    screens = { { 7, QRectF(0, 0, 1000, 800), true } };
    display.show(brightness, 7, 2);
    const QPoint before = display.window()->position();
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

    display.show(brightness, 1, 2);
    EXPECT_EQ(display.caption(), QString());
    EXPECT_EQ(display.problem(), QString());
    EXPECT_EQ(display.litSegments(), 8);
}

TEST(OnScreenDisplayScreens, PlatformScreensInWindowCoordinates)
{
    const QScreen* desktop = QGuiApplication::primaryScreen();
    ASSERT_NE(desktop, nullptr);
    const qreal ratio = desktop->devicePixelRatio();
    const std::vector<Screen> screens = {
        { 3, desktop->name(), QRect(0, 0, 10, 10), true },
        { 4, QStringLiteral("no such screen"), QRect(100, 50, 200, 100), false },
        { 5, QString(), QRect(0, 0, 10, 10), false },
    };
    const QList<ScreenFrame> frames = OnScreenDisplayWindow::framesOf(screens);
    ASSERT_EQ(frames.size(), 3);
    // A screen the desktop names takes the desktop's geometry; an unnamed one never matches.
    const QRectF named
        = desktop->name().isEmpty() ? QRectF(0, 0, 10 / ratio, 10 / ratio) : QRectF(desktop->geometry());
    EXPECT_EQ(frames[0], (ScreenFrame { 3, named, true }));
    EXPECT_EQ(
        frames[1], (ScreenFrame { 4, QRectF(100 / ratio, 50 / ratio, 200 / ratio, 100 / ratio), false }));
    EXPECT_EQ(frames[2], (ScreenFrame { 5, QRectF(0, 0, 10 / ratio, 10 / ratio), false }));
}
