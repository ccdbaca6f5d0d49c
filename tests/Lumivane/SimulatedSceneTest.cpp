/*
 * Builds simulated machines from scene descriptions and checks what the display, DDC, audio,
 * backlight and light sensor interfaces then report. Two tests choose the scene through the
 * environment and Platform::create, while the last hands scenes straight to SimulatedScene. There,
 * apply and load return an optional that holds a value on failure, so has_value() is the wanted
 * result for a malformed scene.
 */
#include "Platform/Simulated/SimulatedScene.h"

#include "AppTestSupport.h"
#include "DisplayEngine/AVServiceTransport.h"
#include "DisplayEngine/DDC.h"
#include "DisplayEngine/DDCSession.h"
#include "DisplayEngine/DisplayRegistry.h"
#include "DisplayEngine/InputCommand.h"
#include "Platform/AudioSystem.h"
#include "Platform/Backlight.h"
#include "Platform/LightSensor.h"
#include "Platform/Simulated/SimulatedMonitor.h"
#include "Platform/Simulated/SimulatedPlatform.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

// The platform a simulated process makes, with LUMIVANE_SIMULATION as given.
std::unique_ptr<Platform> simulatedProcessPlatform(const QString& scenario)
{
    // LUMIVANE_PLATFORM stays set for the rest of the process, but the scenario is removed as soon
    // as the platform is made, so that it can't leak into a later test.
    qputenv("LUMIVANE_PLATFORM", "simulated");
    qputenv("LUMIVANE_SIMULATION", scenario.toUtf8());
    std::unique_ptr<Platform> platform = Platform::create();
    qunsetenv("LUMIVANE_SIMULATION");
    return platform;
}

// Finds the external service with this registry path and shares ownership of the monitor behind
// it. The result is null when no path matches, and also when the link is not a SimulatedMonitor.
std::shared_ptr<SimulatedMonitor> monitorAt(SimulatedPlatform& platform, const QString& path)
{
    for (const AVServiceEntry& entry : platform.avServices().externalServices()) {
        if (entry.registryPath == path)
            return std::dynamic_pointer_cast<SimulatedMonitor>(entry.link);
    }
    return nullptr;
}

TEST(SimulatedSceneTest, TheDefaultSceneHasEveryKindOfDisplayAndSound)
{
    std::unique_ptr<Platform> made = simulatedProcessPlatform({});
    auto* platform = dynamic_cast<SimulatedPlatform*>(made.get());
    ASSERT_NE(platform, nullptr);

    const std::vector<OnlineDisplay> online = DisplayRegistry::onlineDisplays(platform->displayList());
    ASSERT_EQ(online.size(), 4u);
    EXPECT_EQ(std::count_if(
                  online.begin(), online.end(), [](const OnlineDisplay& d) { return d.identity.isBuiltIn; }),
        1);
    const auto transports
        = DisplayRegistry::transports(platform->displayList(), platform->avServices(), true);
    // Four displays online less the built-in one leaves three to reach over DDC.
    ASSERT_EQ(transports.size(), 3u);

    // Keyed by vendor, so the comparison after the loop relies on the three monitors having
    // different vendors.
    std::map<std::uint32_t, bool> answers;
    for (const auto& [identity, transport] : transports) {
        SCOPED_TRACE(identity.vendor);
        DDCSession session(std::make_shared<AVServiceTransport>(transport), platform->clock());
        const DDCReply brightness = QCoro::waitFor(session.get(VCP::brightness));
        answers[identity.vendor] = brightness.isValue();
        if (identity.vendor == 0x10AC) {
            EXPECT_EQ(brightness, DDCReply::value(50, 100));
            EXPECT_TRUE(QCoro::waitFor(session.set(VCP::contrast, 60)));
        }
        if (identity.vendor == 0x1E6D) {
            EXPECT_EQ(InputCommand::automatic(identity.vendor), InputCommand(InputCommand::lg));
            EXPECT_EQ(QCoro::waitFor(session.get(std::uint8_t(0xF4))), DDCReply::value(0x90, 0xFF));
            EXPECT_TRUE(QCoro::waitFor(session.set(std::uint8_t(0xF4), 0x91, DDC::lgSourceAddress)));
            // Read from the monitor itself and not by another DDC request, which shows that the
            // write changed the stored value from 0x90 to 0x91.
            EXPECT_EQ(monitorAt(*platform, transport.id())->feature(0xF4)->current, 0x91);
        }
        // Runs what is still queued while this turn's session is alive.
        Testing::drainEvents();
    }
    // A monitor can have a transport and still give no brightness: 0x4C2D is listed but its reply
    // holds no value.
    EXPECT_EQ(
        answers, (std::map<std::uint32_t, bool> { { 0x10AC, true }, { 0x1E6D, true }, { 0x4C2D, false } }));

    const auto builtIn = std::find_if(
        online.begin(), online.end(), [](const OnlineDisplay& d) { return d.identity.isBuiltIn; });
    ASSERT_NE(builtIn, online.end());
    // A missing brightness becomes -1, which fails the comparison instead of reading an empty
    // optional.
    EXPECT_FLOAT_EQ(platform->backlight().brightness(builtIn->displayID).value_or(-1), 0.7f);
    EXPECT_EQ(platform->lightSensor().sourceCount(), 1);
    // The argument true asks for outputs and false for inputs.
    EXPECT_EQ(platform->audio().devices(true).size(), 3u);
    EXPECT_EQ(platform->audio().devices(false).size(), 2u);
    EXPECT_EQ(platform->audio().defaultDevice(true), 1u);
    std::vector<QString> monitorNames;
    for (const AudioDeviceInfo& device : platform->audio().devices(true)) {
        if (device.monitorName)
            monitorNames.push_back(*device.monitorName);
    }
    // Only one of the three outputs names a monitor; comparing the whole list also catches a
    // second or repeated name.
    EXPECT_EQ(monitorNames, std::vector<QString> { QStringLiteral("Vantage 27") });
}

TEST(SimulatedSceneTest, AScenarioFileDescribesTheMachine)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("scene.json"));
    // Numbers may be written plainly or as hexadecimal strings: the vendor is the JSON number
    // 4268, which is 0x10AC, and the model is the string "0x1234". Feature codes are keys, so they
    // are strings here.
    Testing::writeFile(path, R"({
        "monitors": [ { "connector": "DP-3", "number": 7, "vendor": 4268, "model": "0x1234", "name": "Solo",
                        "features": { "0x10": [10, 50] } } ],
        "audio": { "outputs": [ { "id": 5, "name": "Out", "transport": "usb" } ], "defaultOutput": 5 } })");
    std::unique_ptr<Platform> made = simulatedProcessPlatform(path);
    auto* platform = dynamic_cast<SimulatedPlatform*>(made.get());
    ASSERT_NE(platform, nullptr);
    const std::vector<OnlineDisplay> online = DisplayRegistry::onlineDisplays(platform->displayList());
    ASSERT_EQ(online.size(), 1u);
    EXPECT_EQ(online.front().displayID, 7u);
    EXPECT_EQ(online.front().identity.model, 0x1234u);
    // The path ends in the scene's connector, DP-3, and the pair [10, 50] becomes the feature's
    // first two fields.
    EXPECT_EQ(monitorAt(*platform, QStringLiteral("/sys/class/drm/card0-DP-3"))->feature(0x10),
        (SimulatedMonitor::Feature { 10, 50, 0x00 }));
    // A feature the scene leaves out is absent, with no default put in its place.
    EXPECT_FALSE(monitorAt(*platform, QStringLiteral("/sys/class/drm/card0-DP-3"))->feature(0x12));
    // The file replaces the default scene and does not add to it: no sensor is listed, so none
    // exists.
    EXPECT_EQ(platform->lightSensor().sourceCount(), 0);
    EXPECT_EQ(platform->audio().defaultDevice(true), 5u);
}

TEST(SimulatedSceneTest, AMalformedSceneIsReported)
{
    // The scenes cover values out of range (vendor 0x10000 is one past 16 bits), an unknown fault
    // name, a feature pair with one number, a default output that is not in the list, and a
    // monitorName that is a number or belongs to an input.
    const char* const scenes[] {
        R"({ "monitors": [ { "connector": "../../etc", "number": 1, "vendor": 1, "model": 1 } ] })",
        R"({ "monitors": [ { "connector": "DP-1", "number": -1, "vendor": 1, "model": 1 } ] })",
        R"({ "monitors": [ { "connector": "DP-1", "number": 1, "vendor": "0x10000", "model": 1 } ] })",
        R"({ "monitors": [ { "connector": "DP-1", "number": 1, "vendor": 1, "model": 1, "fault": "melted" } ] })",
        R"({ "monitors": [ { "connector": "DP-1", "number": 1, "vendor": 1, "model": 1, "features": { "0x10": [1] } } ] })",
        R"({ "builtIn": { "connector": "eDP-1", "number": 1, "vendor": 1, "model": 1, "backlight": 2 } })",
        R"({ "lightSensors": [ { "name": "als", "lux": -3 } ] })",
        R"({ "audio": { "outputs": [ { "id": 1, "volume": 1.5 } ] } })",
        R"({ "audio": { "outputs": [ { "id": 1 } ], "defaultOutput": 2 } })",
        R"({ "audio": { "outputs": [ { "id": 1, "monitorName": 27 } ] } })",
        R"({ "audio": { "inputs": [ { "id": 1, "monitorName": "Vantage 27" } ] } })",
    };
    for (const char* scene : scenes) {
        SCOPED_TRACE(scene);
        // A new platform for each scene, so nothing left by one that failed halfway can affect the
        // next.
        SimulatedPlatform platform;
        EXPECT_TRUE(SimulatedScene::apply(QJsonDocument::fromJson(scene).object(), platform).has_value());
    }
    SimulatedPlatform platform;
    EXPECT_TRUE(SimulatedScene::load(QStringLiteral("/nonexistent/scene.json"), platform).has_value());
}

} // namespace
} // namespace Lumivane
