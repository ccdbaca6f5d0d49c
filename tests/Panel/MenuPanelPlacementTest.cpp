#include "Panel/MenuPanelPlacement.h"

#include <gtest/gtest.h>

using namespace Lumivane;

TEST(MenuPanelPlacementTest, StandsByItsAnchorInsideTheScreen)
{
    const QRect screen(0, 30, 1920, 1050);
    const QSize panel(320, 600);
    struct Case
    {
        const char* what;
        QRect anchor;
        QPoint expected;
    };
    const Case cases[] = {
        { "tray icon in a top bar: centred under it", { 1000, 0, 24, 24 }, { 1012 - 160, 30 } },
        { "at the right edge: kept inside", { 1900, 0, 20, 24 }, { 1920 - 320, 30 } },
        { "at the left edge: kept inside", { 0, 0, 20, 24 }, { 0, 30 } },
        { "tray icon inside the usable area", { 1000, 40, 24, 24 }, { 852, 68 } },
        { "tray icon in a bottom bar: above it", { 1000, 1056, 24, 24 }, { 852, 1056 - 4 - 600 } },
        { "pointer in the middle of the lower half", { 500, 800, 1, 1 }, { 340, 196 } },
        { "pointer near the top but below the bar", { 500, 40, 1, 1 }, { 340, 45 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuPanelPlacement::topLeft(c.anchor, panel, screen), c.expected) << c.what;
}

TEST(MenuPanelPlacementTest, APanelTallerThanTheScreenKeepsItsTopInside)
{
    EXPECT_EQ(
        MenuPanelPlacement::topLeft({ 100, 0, 20, 20 }, { 320, 900 }, { 0, 0, 800, 600 }), QPoint(0, 0));
}
