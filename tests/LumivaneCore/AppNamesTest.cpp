/*
 * Looks up display names for simulated processes and compares each with the name expected for that
 * pid, bundle identifier and stream name.
 */
#include "LumivaneCore/AppNames.h"

#include "Platform/Simulated/SimulatedPlatform.h"

#include <gtest/gtest.h>

using namespace Lumivane;

TEST(AppNames, NamesAProgramByItsStreamThenItsProgramFile)
{
    SimulatedPlatform platform;
    platform.simulatedProcesses().putProcess(812, QStringLiteral("mpv"));
    // An empty program name counts as no name, so pid 813 gives nullopt just like 900, which is
    // not running here.
    platform.simulatedProcesses().putProcess(813, QString());

    struct Case
    {
        qint32 pid;
        const char* bundleID;
        const char* streamName;
        std::optional<QString> expected;
    };
    // The stream name is trimmed first. The web page wording is a last resort: mpv at 812 keeps
    // its name even with the WebKit identifier.
    const std::vector<Case> cases {
        { 812, "io.mpv.Mpv", "  Music Player ", QStringLiteral("Music Player") },
        { 812, "io.mpv.Mpv", "", QStringLiteral("mpv") },
        { 812, "", "   ", QStringLiteral("mpv") },
        { 813, "", "", std::nullopt },
        { 900, "org.example.gone", "", std::nullopt },
        { 0, "", "", std::nullopt },
        { -4, "", "", std::nullopt },
        { 900, "com.apple.WebKit.GPU", "", QStringLiteral("a web page") },
        { 812, "com.apple.WebKit.GPU", "", QStringLiteral("mpv") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            AppNames::app(platform, c.pid, QString::fromUtf8(c.bundleID), QString::fromUtf8(c.streamName)),
            c.expected)
            << c.pid << " " << c.bundleID << " '" << c.streamName << "'";
    }
}
