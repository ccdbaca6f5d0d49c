/*
 * Checks how several screen-change reports are merged into one signal, and which kernel events
 * count as a report. Reports arrive by a direct call and through a monitor's signal, and both feed
 * the same wait. The virtual clock moves only when the test advances it, so the end of the wait
 * can be checked to the millisecond.
 */
#include "Lumivane/ScreenChangeWatcher.h"

#include "AppTestSupport.h"
#include "Platform/Linux/Uevent.h"
#include "Platform/Linux/UeventMonitor.h"
#include "VirtualClock.h"

#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using namespace std::chrono_literals;
using Testing::drainEvents;

Uevent event(const char* action, const char* subsystem, bool hotplug)
{
    Uevent made;
    made.action = action;
    made.subsystem = subsystem;
    made.devicePath = "/devices/pci0000:00/0000:00:02.0/drm/card0";
    // Without hotplug the property is absent altogether, not set to 0.
    if (hotplug)
        made.properties.insert("HOTPLUG", "1");
    return made;
}

TEST(ScreenChangeWatcherTest, ABurstOfChangesIsToldOnceAfterItsLastOne)
{
    VirtualClock clock;
    clock.setAutoAdvance(false);
    int told = 0;
    {
        ScreenChangeWatcher watcher(clock, 500ms);
        QObject::connect(&watcher, &ScreenChangeWatcher::changed, [&] { ++told; });
        UeventMonitor kernel;
        watcher.watch(kernel);

        watcher.noteChange();
        drainEvents();
        clock.advance(300ms);
        Q_EMIT kernel.eventReceived(event("change", "drm", true));
        drainEvents();
        // The event at 300 ms restarts the 500 ms wait, so nothing is told at 799 ms and the
        // signal comes at 800 ms.
        clock.advance(499ms);
        drainEvents();
        EXPECT_EQ(told, 0);
        clock.advance(1ms);
        drainEvents();
        EXPECT_EQ(told, 1);

        // Events of other kinds are not screen changes.
        Q_EMIT kernel.eventReceived(event("change", "backlight", false));
        Q_EMIT kernel.eventReceived(event("change", "drm", false));
        Q_EMIT kernel.eventReceived(event("add", "drm", true));
        drainEvents();
        // Twice the wait, long enough for a wrongly counted event to show.
        clock.advance(1s);
        drainEvents();
        EXPECT_EQ(told, 1);
    }
}

TEST(ScreenChangeWatcherTest, DisplayEventTable)
{
    EXPECT_TRUE(ScreenChangeWatcher::isDisplayEvent(event("change", "drm", true)));
    EXPECT_FALSE(ScreenChangeWatcher::isDisplayEvent(event("change", "drm", false)));
    EXPECT_FALSE(ScreenChangeWatcher::isDisplayEvent(event("change", "usb", true)));
    EXPECT_FALSE(ScreenChangeWatcher::isDisplayEvent(event("remove", "drm", true)));
}

} // namespace
} // namespace Lumivane
