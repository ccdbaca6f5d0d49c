/*
 * Checks the bookkeeping of the one-point windows kept per display, using rectangles alone and no
 * real windows. Showing a display looks up its screen in the list passed in, places the window in
 * that screen's bottom left corner and reports whether it was created or moved. Hiding forgets the
 * window, so the state carried from call to call is one frame per display number.
 */
#include "AppModel/ExtraBrightnessWindowMap.h"

#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

using Change = ExtraBrightnessWindowMap::Change;

const ScreenFrame main { 1, QRectF(0, 0, 1512, 982), true };
// Sits to the right of main and starts above it. Its bottom is -300 + 1440 = 1140, so a window one
// point high has its top at 1139.
const ScreenFrame studio { 2, QRectF(1512, -300, 2560, 1440), false };

} // namespace

TEST(ExtraBrightnessWindowMap, OnePointInTheBottomLeftCornerOfItsScreen)
{
    ExtraBrightnessWindowMap map;
    const auto shown = map.show(2, { main, studio });
    EXPECT_EQ(shown.change, Change::Created);
    // A screen that does not start at the origin: its own corner.
    EXPECT_EQ(shown.frame, QRectF(1512, 1139, 1, 1));
    EXPECT_EQ(map.window(2), QRectF(1512, 1139, 1, 1));
    EXPECT_EQ(map.windows().size(), 1);
    EXPECT_EQ(ExtraBrightnessWindowMap::windowFrame(main.frame), QRectF(0, 981, 1, 1));
}

TEST(ExtraBrightnessWindowMap, NoScreenNoWindow)
{
    ExtraBrightnessWindowMap map;
    map.show(1, { main });
    // A display missing from the list gives an empty result and leaves the window of display 1
    // alone.
    EXPECT_EQ(map.show(5, { main, studio }), ExtraBrightnessWindowMap::Shown {});
    // A screen without a known display is no screen of display 0.
    EXPECT_EQ(map.show(0, { ScreenFrame { 0, QRectF(0, 0, 10, 10) } }).change, Change::None);
    EXPECT_EQ(map.windows().keys(), QList<std::uint32_t> { 1 });
}

TEST(ExtraBrightnessWindowMap, ShowingAgainMovesTheOneWindow)
{
    ExtraBrightnessWindowMap map;
    map.show(2, { main, studio });
    ScreenFrame rearranged = studio;
    // moveTo keeps the size, so the bottom is now 0 + 1440 and the window's top 1439.
    rearranged.frame.moveTo(-2560, 0);
    const auto shown = map.show(2, { main, rearranged });
    EXPECT_EQ(shown.change, Change::Moved);
    EXPECT_EQ(shown.frame, QRectF(-2560, 1439, 1, 1));
    EXPECT_EQ(map.windows().size(), 1);
    EXPECT_EQ(map.window(2), shown.frame);
}

TEST(ExtraBrightnessWindowMap, HideDropsOnlyThatDisplaysWindow)
{
    ExtraBrightnessWindowMap map;
    map.show(1, { main, studio });
    map.show(2, { main, studio });
    EXPECT_TRUE(map.hide(2));
    EXPECT_FALSE(map.window(2));
    EXPECT_TRUE(map.window(1));
    // Hiding returns true only when there was a window to drop, so a repeat and a display never
    // shown both give false.
    EXPECT_FALSE(map.hide(2));
    EXPECT_FALSE(map.hide(9));
    EXPECT_EQ(map.windows().size(), 1);
    // After a hide the next show makes a new window.
    EXPECT_EQ(map.show(2, { main, studio }).change, Change::Created);
}
