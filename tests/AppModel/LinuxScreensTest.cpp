#include "Platform/Linux/LinuxScreens.h"

#include "Platform/Linux/XcbPointerPosition.h"
#include "Platform/Simulated/SimulatedDisplayList.h"
#include "common/PrivateXServer.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

TEST(LinuxScreensTest, OutputNamesMatchTheirConnectors)
{
    struct Case
    {
        const char* output;
        const char* connector;
        bool matches;
    };
    const Case cases[] = {
        { "DP-1", "/sys/class/drm/card0-DP-1", true },
        { "DP-1", "/sys/class/drm/card1-DP-1", true },
        { "HDMI-A-1", "/sys/class/drm/card0-HDMI-A-1", true },
        { "HDMI-1", "/sys/class/drm/card0-HDMI-A-1", true },
        { "DP-1", "/sys/class/drm/card0-DP-10", false },
        { "eDP-1", "/sys/class/drm/card0-DP-1", false },
        { "", "/sys/class/drm/card0-DP-1", false },
        { "DP-1", "", false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinuxScreens::outputMatchesConnector(QLatin1String(c.output), QLatin1String(c.connector)),
            c.matches)
            << c.output << " / " << c.connector;
    }
}

TEST(LinuxScreensTest, ScreensAreTheApplicationsWithTheirFrames)
{
    SimulatedDisplayList displays;
    XcbPointerPosition pointer({});
    LinuxScreens screens(displays, pointer);
    const std::vector<Screen> found = screens.screens();
    ASSERT_EQ(found.size(), std::size_t(QGuiApplication::screens().size()));
    ASSERT_FALSE(found.empty());
    EXPECT_TRUE(found[0].isPrimary);
    EXPECT_EQ(found[0].frame.topLeft(), QGuiApplication::primaryScreen()->geometry().topLeft());
    EXPECT_EQ(found[0].displayNumber, 0u) << "no listed display carries the offscreen screen's name";
}

TEST(LinuxScreensTest, ThePointerComesFromTheXServerAndNotWithoutOne)
{
    SimulatedDisplayList displays;
    XcbPointerPosition none({});
    EXPECT_FALSE(LinuxScreens(displays, none).pointerPosition());
    if (!PrivateXServer::isInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    PrivateXServer server;
    ASSERT_TRUE(server.isRunning()) << server.errorString().toStdString();
    XcbPointerPosition pointerPosition(server.displayName());
    LinuxScreens screens(displays, pointerPosition);
    const std::optional<QPoint> pointer = screens.pointerPosition();
    ASSERT_TRUE(pointer);
    EXPECT_GE(pointer->x(), 0);
    EXPECT_GE(pointer->y(), 0);
    EXPECT_TRUE(screens.pointerPosition()) << "asked again on the same connection";
}

} // namespace
} // namespace Lumivane
