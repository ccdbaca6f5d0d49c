/*
 * Drives AmbientLight against a simulated platform whose sources, sensors and levels each test
 * sets by hand. The light refers to the simulation instead of copying it, so a level changed
 * between two lux() calls shows in the second. Results are checked twice over: by the value lux()
 * gives, and by the simulation's own record of which sensors were read and how often a source was
 * connected.
 */
#include "DisplayEngine/AmbientLight.h"

#include "Platform/Simulated/SimulatedLightSensor.h"

#include <gtest/gtest.h>
#include <limits>
#include <thread>

using namespace Lumivane;

namespace {

using Sensor = SimulatedLightSensor::Sensor;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(AmbientLight, TheFirstUsableLevelWins)
{
    // Zero is a valid reading, so { -1.0, 0.0 } must give 0.0, while nullopt is kept for the case
    // where no sensor gives a finite level of zero or more.
    const struct
    {
        const char* name;
        std::vector<std::optional<double>> levels;
        std::optional<double> expected;
    } cases[] = {
        { "negative skipped, zero is a reading", { -1.0, 0.0 }, 0.0 },
        { "not a number skipped", { nan, 3.0 }, 3.0 },
        { "infinite and silent skipped", { infinity, std::nullopt, 5.0 }, 5.0 },
        { "first of two good", { 120.0, 80.0 }, 120.0 },
        { "nothing usable", { std::nullopt, -infinity }, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedLightSensor sensor;
        std::vector<Sensor> sensors;
        for (std::size_t i = 0; i < c.levels.size(); ++i)
            sensors.push_back({ QStringLiteral("s%1").arg(i), c.levels[i] });
        sensor.setSensors(0, sensors);
        AmbientLight light(sensor);
        EXPECT_EQ(light.lux(), c.expected);
    }
}

TEST(AmbientLight, TheSourceThatLastAnsweredIsAskedFirst)
{
    SimulatedLightSensor sensor;
    sensor.setSourceCount(2);
    sensor.setSensors(0, { { QStringLiteral("first"), std::nullopt } });
    sensor.setSensors(1, { { QStringLiteral("second"), 40.0 } });
    AmbientLight light(sensor);

    EXPECT_EQ(light.lux(), 40.0);
    sensor.setLux(0, QStringLiteral("first"), 10.0);
    EXPECT_EQ(light.lux(), 40.0);

    // The first lux() asks source 0, gets nothing and goes on to source 1. The second asks source
    // 1 alone, which is why it still gives 40.0 although source 0 could now answer 10.0.
    const std::vector<std::pair<int, QString>> expected {
        { 0, QStringLiteral("first") },
        { 1, QStringLiteral("second") },
        { 1, QStringLiteral("second") },
    };
    EXPECT_EQ(sensor.readings(), expected);

    // Once the second goes quiet the first answers again, and is asked first from then on.
    sensor.setLux(1, QStringLiteral("second"), std::nullopt);
    EXPECT_EQ(light.lux(), 10.0);
    EXPECT_EQ(light.lux(), 10.0);
    EXPECT_EQ(sensor.readings().back(), std::make_pair(0, QStringLiteral("first")));
    // Three readings came before. The next lux() tries the silent second source and then the
    // first, making five, and the last one asks only the first, making six.
    EXPECT_EQ(sensor.readings().size(), 6u);
}

TEST(AmbientLight, WithoutSensorsThereIsNoLight)
{
    SimulatedLightSensor noSources;
    noSources.setSourceCount(0);
    SimulatedLightSensor noSensors;
    SimulatedLightSensor unreachable;
    unreachable.setReachable(0, false);
    // The sensor has a good level, so only the failed connection can explain the missing light.
    unreachable.setSensors(0, { { QStringLiteral("s"), 5.0 } });

    for (SimulatedLightSensor* sensor : { &noSources, &noSensors, &unreachable }) {
        AmbientLight light(*sensor);
        EXPECT_FALSE(light.isAvailable());
        EXPECT_EQ(light.lux(), std::nullopt);
    }
}

TEST(AmbientLight, WithASingleSourceIndexZeroIsIt)
{
    SimulatedLightSensor sensor;
    sensor.setSensors(0, { { QStringLiteral("als"), 12.0 } });
    AmbientLight light(sensor);
    EXPECT_TRUE(light.isAvailable());
    EXPECT_EQ(light.sensors(0), std::vector<QString> { QStringLiteral("als") });
    EXPECT_TRUE(light.sensors(1).empty());
    EXPECT_TRUE(light.sensors(-1).empty());
}

TEST(AmbientLight, AnUnreachableSourceIsTriedAgainAndAClientIsKept)
{
    SimulatedLightSensor sensor;
    sensor.setReachable(0, false);
    sensor.setSensors(0, { { QStringLiteral("als"), 7.0 } });
    AmbientLight light(sensor);

    EXPECT_EQ(light.lux(), std::nullopt);
    sensor.setReachable(0, true);
    EXPECT_EQ(light.lux(), 7.0);
    EXPECT_EQ(light.lux(), 7.0);
    EXPECT_TRUE(light.isAvailable());
    // Several lux() calls share this one connection. A client made afresh for each read would
    // raise the count.
    EXPECT_EQ(sensor.connections(0), 1);
}

TEST(AmbientLight, ReadsFromManyThreadsShareOneClient)
{
    SimulatedLightSensor sensor;
    sensor.setSourceCount(2);
    sensor.setSensors(1, { { QStringLiteral("als"), 300.0 } });
    AmbientLight light(sensor);

    std::vector<std::thread> readers;
    // Eight threads add to this counter at once, hence the atomic. With 20 reads each, 8 * 20 =
    // 160 must answer.
    std::atomic<int> answered = 0;
    for (int i = 0; i < 8; ++i) {
        readers.emplace_back([&] {
            for (int n = 0; n < 20; ++n) {
                if (light.lux() == 300.0)
                    ++answered;
            }
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(answered, 160);
    // Source 0 has no sensors but is still connected to, and also only once.
    EXPECT_EQ(sensor.connections(0), 1);
    EXPECT_EQ(sensor.connections(1), 1);
}

TEST(AmbientLight, LidStateComesFromThePlatform)
{
    SimulatedLightSensor sensor;
    AmbientLight light(sensor);
    EXPECT_FALSE(light.lidClosed());
    sensor.setLidClosed(true);
    EXPECT_TRUE(light.lidClosed());
}

} // namespace
