/*
 * Checks how Qt's screens are matched to listed displays, how they are named and where the pointer
 * position comes from. The matching rule is tested on plain strings, while the pointer and the
 * names need a private X server and are skipped when Xvfb is not installed. For the names, a
 * parent test puts an EDID on that server and starts this same program again with one test
 * selected. The child prints what it read as labelled lines, and the parent compares them with the
 * expected names.
 */
#include "Platform/Linux/LinuxScreens.h"

#include "Platform/Linux/XcbPointerPosition.h"
#include "Platform/MonitorName.h"
#include "Platform/Simulated/SimulatedDisplayList.h"
#include "Platform/Simulated/SimulatedEDID.h"
#include "common/OutputEDID.h"
#include "common/PrivateXServer.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/randr.h>
#include <xcb/xcb.h>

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
    // The card number is ignored, and HDMI-1 is accepted for the connector HDMI-A-1. Otherwise the
    // whole name has to match: DP-1 is neither the start of DP-10 nor the end of eDP-1. An empty
    // name on either side matches nothing.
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
    // Where the server puts the pointer is not fixed, so only the lower bounds are checked.
    EXPECT_GE(pointer->x(), 0);
    EXPECT_GE(pointer->y(), 0);
    EXPECT_TRUE(screens.pointerPosition()) << "asked again on the same connection";
}

// Carries the EDID as hex from the parent to the child. Its presence also marks a run as the
// child's, so the child test skips itself in an ordinary run.
constexpr const char* edidVariable = "LUMIVANE_TEST_SCREEN_EDID";

// Run by the test below as a program of its own, on the X server: Qt reads its screens from the server
// once, when the application starts. Prints what Qt reads and the names the screens are given, with the
// display listed on the screen's connector and with none listed.
TEST(LinuxScreensOnXServer, NamesTheScreens)
{
    if (qEnvironmentVariableIsEmpty(edidVariable))
        GTEST_SKIP() << "run by ScreensOnAnXServerAreNamedAsTheirEDIDsNameThem";
    const QByteArray edid = QByteArray::fromHex(qgetenv(edidVariable));
    // On another platform plugin the screen would not come from the X server, and the names would
    // prove nothing.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    SimulatedDisplayList listed;
    // The connector path is built from the screen's own name, so the two are certain to match. The
    // 7 is the number expected back as displayNumber.
    listed.addDisplay({ 7, 0, false, QStringLiteral("/sys/class/drm/card0-") + screen->name(), edid, {} });
    SimulatedDisplayList none;
    XcbPointerPosition pointer({});
    const std::vector<Screen> matched = LinuxScreens(listed, pointer).screens();
    const std::vector<Screen> unmatched = LinuxScreens(none, pointer).screens();
    ASSERT_FALSE(matched.empty());
    ASSERT_FALSE(unmatched.empty());
    EXPECT_EQ(matched.front().displayNumber, 7u);
    // One label and value per line, in the form the parent searches for. Changing a label here
    // means changing it there too.
    std::printf("qt-model:%s\nmatched:%s\nunmatched:%s\n", qPrintable(screen->model()),
        qPrintable(matched.front().name), qPrintable(unmatched.front().name));
}

TEST(LinuxScreensTest, ScreensOnAnXServerAreNamedAsTheirEDIDsNameThem)
{
    if (!PrivateXServer::isInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    PrivateXServer server;
    ASSERT_TRUE(server.isRunning()) << server.errorString().toStdString();
    // Made-up makers and monitors, with the names as their EDIDs hold them: shorter than a descriptor
    // (ended by a line feed and padded), filling it, and with a space before the line feed.
    const struct
    {
        std::uint16_t maker;
        const char* edidName;
        const char* name;
    } cases[] = {
        { 0x4631, "QX 27ZA950", "QX 27ZA950" },
        { 0x3E2E, "ORRIN U2719Z", "ORRIN U2719Z" },
        { 0x2D8F, "Kelvo PD2500X", "Kelvo PD2500X" },
        { 0x6AEF, "ZW2450", "ZW2450" },
        { 0x5AB6, "NV-2400 ", "NV-2400" },
    };
    for (const auto& c : cases) {
        // The text of an EDID descriptor holds 13 characters. "Kelvo PD2500X" fills all 13 and
        // leaves no room for the line feed, while "QX 27ZA950" takes 10.
        const QByteArray edid = SimulatedEDID::make(c.maker, 0x2701, 0x3001, QLatin1String(c.edidName));
        // Has to come before the child starts. Setting every output means it does not matter which
        // one Qt takes as primary.
        ASSERT_TRUE(Testing::showEDID(server.displayName(), edid, Testing::Outputs::every));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // These entries replace inherited ones, so the child connects to the private server and
        // not to the desktop the tests may be running on.
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.displayName()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QLatin1String(edidVariable), QString::fromLatin1(edid.toHex()));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=LinuxScreensOnXServer.NamesTheScreens") });
        // Waits at most a minute, so a child that hangs fails the test instead of blocking it.
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
        ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
        // Finds a line by its start and the colon, so "matched" does not pick up "unmatched:". For
        // "matched:ZW2450" it skips 7 + 1 characters and returns ZW2450.
        const auto line = [&](const QString& label) {
            for (const QString& text : output.split(QLatin1Char('\n'))) {
                if (text.startsWith(label + QLatin1Char(':')))
                    return text.mid(label.size() + 1);
            }
            // A child that skipped its test also exits with 0. This value then makes the
            // comparisons below fail.
            return QStringLiteral("(none)");
        };
        // Qt read the EDID off the server: the screen is named through the same path as on a desktop.
        EXPECT_TRUE(line(QStringLiteral("qt-model")).startsWith(QLatin1String(c.name)))
            << line(QStringLiteral("qt-model")).toStdString();
        // The names given to the screens must be exact, with the trailing space of "NV-2400 "
        // gone. Qt's own model is only checked by its start, as it may keep such a space.
        EXPECT_EQ(line(QStringLiteral("matched")), QLatin1String(c.name)) << c.edidName;
        EXPECT_EQ(line(QStringLiteral("unmatched")), QLatin1String(c.name)) << c.edidName;
    }
}

} // namespace
} // namespace Lumivane
