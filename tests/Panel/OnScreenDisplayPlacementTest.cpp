/*
 * Checks where the on-screen card's window goes, using made-up screen rectangles and no real
 * window. A display number first selects a screen, with the main screen as the fallback, and that
 * screen's frame then gives the window's top-left corner. When a list has no main screen, the
 * desktop's own is appended to it before placing.
 */
#include "Panel/OnScreenDisplayPlacement.h"

#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

const ScreenFrame laptop { 1, QRectF(0, 0, 1920, 1080), true };
// Above and to the right of the main screen, as a second screen often is.
const ScreenFrame side { 2, QRectF(1920, -200, 2560, 1440), false };
// A screen whose display is not known.
const ScreenFrame unknown { 0, QRectF(-1280, 0, 1280, 1024), false };

} // namespace

TEST(OnScreenDisplayPlacement, CentredWithItsBottomATenthAboveTheScreensBottom)
{
    // The window is 236 by 330, so half its width is 118. Here x is 1920 + 1280 - 118 = 3082 and y
    // is -200 + 1440 - 144 - 330 = 766, the 144 being a tenth of the screen's height.
    const QPointF origin = OnScreenDisplayPlacement::origin(side.frame);
    EXPECT_DOUBLE_EQ(origin.x(), 1920 + 1280 - 118);
    EXPECT_DOUBLE_EQ(origin.y(), -200 + 1440 - 144 - 330);
    EXPECT_DOUBLE_EQ(origin.y() + OnScreenDisplayPlacement::windowSize.height(), 1096);
}

TEST(OnScreenDisplayPlacement, ScreenOfTheDisplayElseTheMainScreen)
{
    const struct
    {
        const char* name;
        std::uint32_t display;
        QList<ScreenFrame> screens;
        std::optional<ScreenFrame> expected;
    } cases[] = {
        { "its own screen", 2, { laptop, side, unknown }, side },
        { "the main screen is its own", 1, { side, laptop }, laptop },
        { "no screen shows it: main", 9, { side, laptop, unknown }, laptop },
        { "display 0 never matches a screen without a display", 0, { unknown, side, laptop }, laptop },
        { "no match and no main: stays put", 9, { side, unknown }, std::nullopt },
        { "no screens", 1, {}, std::nullopt },
        { "first of two screens of one display", 2,
            { laptop, side, ScreenFrame { 2, QRectF(0, 2000, 800, 600) } }, side },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OnScreenDisplayPlacement::screenFor(c.display, c.screens), c.expected) << c.name;
        const auto placed = OnScreenDisplayPlacement::place(c.display, c.screens);
        // Both must agree before going on, since c.expected is dereferenced below; a failed ASSERT
        // leaves the whole test, so later cases would not run.
        ASSERT_EQ(placed.has_value(), c.expected.has_value()) << c.name;
        if (placed) {
            EXPECT_EQ(*placed, OnScreenDisplayPlacement::origin(c.expected->frame)) << c.name;
        }
    }
}

TEST(OnScreenDisplayPlacement, MainScreenPlacement)
{
    EXPECT_EQ(OnScreenDisplayPlacement::place(7, { laptop }), QPointF(960 - 118, 972 - 330));
}

TEST(OnScreenDisplayPlacement, TheDesktopsMainScreenStandsInWhenNoScreenIsMain)
{
    const QRectF desktopMain(0, 0, 1366, 768);
    // The appended frame has display 0, so no display number matches it; it is reached only as the
    // main screen.
    const ScreenFrame added { 0, desktopMain, true };
    const struct
    {
        const char* name;
        QList<ScreenFrame> screens;
        std::optional<QRectF> desktopMain;
        QList<ScreenFrame> expected;
    } cases[] = {
        { "no screens known", {}, desktopMain, { added } },
        { "screens, none main", { side, unknown }, desktopMain, { side, unknown, added } },
        { "a main screen already", { side, laptop }, desktopMain, { side, laptop } },
        { "no desktop screen either", { side }, std::nullopt, { side } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(OnScreenDisplayPlacement::withMainScreen(c.screens, c.desktopMain), c.expected) << c.name;

    // A reading for a display no screen shows goes to the middle of the main screen, a tenth up.
    const auto placed
        = OnScreenDisplayPlacement::place(3, OnScreenDisplayPlacement::withMainScreen({}, desktopMain));
    ASSERT_TRUE(placed);
    // A tenth of 768 is 76.8, so the origin stays fractional at (565, 361.2) and is not rounded to
    // whole pixels.
    EXPECT_EQ(*placed, QPointF(683 - 118, 768 - 76.8 - 330));
}
