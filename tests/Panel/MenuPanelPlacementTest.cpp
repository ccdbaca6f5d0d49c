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

TEST(MenuPanelPlacementTest, APanelTallerThanItsRoomKeepsItsTopInside)
{
    // Under a tray icon the room starts below the icon; beside the pointer, at the usable area's top.
    EXPECT_EQ(
        MenuPanelPlacement::topLeft({ 100, 0, 20, 20 }, { 320, 900 }, { 0, 0, 800, 600 }), QPoint(0, 24));
    EXPECT_EQ(MenuPanelPlacement::topLeft({ 100, 10, 1, 1 }, { 320, 900 }, { 0, 0, 800, 600 }), QPoint(0, 0));
}

// The room the panel may fill, and where a panel of that height then stands: never over the tray icon
// or the bar it sits in, whether or not the desktop counts that bar out of the usable area.
TEST(MenuPanelPlacementTest, ThePanelFillsAtMostItsRoomBesideTheTray)
{
    struct Case
    {
        const char* what;
        QRect anchor;
        QRect available;
        QRect room;
    };
    const Case cases[] = {
        { "top bar left inside the usable area", { 1300, 0, 24, 24 }, { 0, 0, 1366, 768 },
            { 0, 28, 1366, 740 } },
        { "top bar counted out of the usable area", { 1300, 0, 24, 24 }, { 0, 24, 1366, 744 },
            { 0, 28, 1366, 740 } },
        { "bottom bar left inside the usable area", { 1300, 744, 24, 24 }, { 0, 0, 1366, 768 },
            { 0, 0, 1366, 740 } },
        { "bottom bar counted out of the usable area", { 1300, 1056, 24, 24 }, { 0, 0, 1920, 1056 },
            { 0, 0, 1920, 1052 } },
        { "icon in a bar on the left, upper half", { 0, 200, 24, 24 }, { 0, 0, 1366, 768 },
            { 0, 228, 1366, 540 } },
        { "icon on a second screen's top bar", { 2000, 0, 22, 22 }, { 1920, 0, 1280, 1024 },
            { 1920, 26, 1280, 998 } },
        { "pointer: the whole usable area", { 683, 384, 1, 1 }, { 0, 24, 1366, 744 }, { 0, 24, 1366, 744 } },
        // An icon only one pixel tall or wide is still an icon, not the pointer.
        { "tray icon 1 px tall in a top bar", { 1300, 0, 24, 1 }, { 0, 0, 1366, 768 }, { 0, 5, 1366, 763 } },
        { "tray icon 1 px wide in a top bar", { 1300, 0, 1, 24 }, { 0, 0, 1366, 768 }, { 0, 28, 1366, 740 } },
    };
    for (const Case& c : cases) {
        const QRect room = MenuPanelPlacement::room(c.anchor, c.available);
        EXPECT_EQ(room, c.room) << c.what;
        // A panel as tall as its room stands in it, clear of the icon.
        const QPoint at = MenuPanelPlacement::topLeft(c.anchor, { 320, room.height() }, c.available);
        const QRect panel(at, QSize(320, room.height()));
        EXPECT_TRUE(c.available.contains(panel)) << c.what;
        EXPECT_EQ(panel.y(), room.y()) << c.what;
        if (c.anchor.width() > 1) {
            EXPECT_FALSE(panel.intersects(c.anchor)) << c.what;
        }
    }
}
