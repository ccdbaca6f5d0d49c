/*
 * Checks the arithmetic from a room's lux reading to a display level, one step at a time and with
 * plain numbers: smoothing, the place on a 0 to 1 scale, the level between a dark and a bright
 * end, the offset, and whether a change is worth writing. Of these, the smoother keeps state
 * between calls.
 */
#include "LumivaneCore/RoomLight.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Lumivane;

TEST(RoomLight, PositionOnTheLuxScale)
{
    // The scale is logarithmic from 5 to 2000 lux: ln(100/5) / ln(2000/5) = ln 20 / ln 400 = 0.5.
    // Readings beyond an end are clamped to it, and NaN gives 0.
    const struct
    {
        double lux;
        double position;
    } cases[] = {
        { -3, 0 },
        { 0, 0 },
        { 5, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
        { 100, 0.5 },
        { 2000, 1 },
        { 5000, 1 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(RoomLight::position(c.lux), c.position, 1e-12) << c.lux;
    EXPECT_GT(RoomLight::position(5.0001), 0);
}

TEST(RoomLight, LevelTargetAndOffset)
{
    EXPECT_NEAR(RoomLight::level(5, 0.15, 1.0), 0.15, 1e-12);
    EXPECT_NEAR(RoomLight::level(100, 0.15, 1.0), 0.575, 1e-12);
    EXPECT_NEAR(RoomLight::level(2000, 0.15, 1.0), 1.0, 1e-12);
    // Reversed levels make the displays darker in a brighter room.
    EXPECT_NEAR(RoomLight::level(2000, 0.9, 0.2), 0.2, 1e-12);
    EXPECT_EQ(RoomLight::level(5, 1.4, 1.4), 1.0);

    // 0.9 + 0.2 is 1.1, held to 1; an absent offset changes nothing.
    EXPECT_DOUBLE_EQ(RoomLight::target(0.9, 0.2), 1.0);
    EXPECT_DOUBLE_EQ(RoomLight::target(0.3, -0.5), 0.0);
    EXPECT_DOUBLE_EQ(RoomLight::target(0.42, std::nullopt), 0.42);

    EXPECT_NEAR(RoomLight::offset(0.7, 0.4), 0.3, 1e-12);
    EXPECT_DOUBLE_EQ(RoomLight::offset(0, 1), -1.0);
    EXPECT_DOUBLE_EQ(RoomLight::offset(3, -2), 1.0);
}

TEST(RoomLight, WritesOnlyChangesOfAtLeastTheStep)
{
    EXPECT_FALSE(RoomLight::shouldWrite(0.51, 0.53));
    EXPECT_TRUE(RoomLight::shouldWrite(0.51, 0.54));
    EXPECT_TRUE(RoomLight::shouldWrite(0.54, 0.51));
    EXPECT_TRUE(RoomLight::shouldWrite(std::nullopt, 0.5));
    // 0.29 - 0.26 comes out a hair short of 0.03 in floating point and still counts as the step.
    ASSERT_LT(0.29 - 0.26, 0.03);
    EXPECT_TRUE(RoomLight::shouldWrite(0.26, 0.29));
    EXPECT_FALSE(RoomLight::shouldWrite(0.0, 0.0299999));
}

TEST(RoomLight, SmootherMovesOnALogarithmicScale)
{
    // The expected values blend ln(1 + lux) with a time constant of 6 seconds: after 6 seconds, 1
    // - 1/e of the way from ln 101 to ln 1001 is 6.065, or 429.5 lux. Zero or negative time takes
    // the new reading whole.
    const struct
    {
        double seconds;
        double expected;
        double tolerance;
    } cases[] = {
        { 2, 192.5, 0.05 },
        { 6, 429.5, 0.05 },
        { 0, 1000, 0 },
        { -1, 1000, 0 },
    };
    for (const auto& c : cases) {
        RoomLight::Smoother smoother;
        EXPECT_EQ(smoother.add(100, 5), 100); // the first reading passes through
        const double result = smoother.add(1000, c.seconds);
        EXPECT_NEAR(result, c.expected, c.tolerance) << c.seconds;
        EXPECT_EQ(smoother.lux(), result);
    }
}

TEST(RoomLight, SmootherResetForgetsTheReading)
{
    RoomLight::Smoother smoother;
    EXPECT_EQ(smoother, RoomLight::Smoother());
    smoother.add(100, 0);
    smoother.add(1000, 2);
    smoother.reset();
    EXPECT_EQ(smoother, RoomLight::Smoother());
    EXPECT_EQ(smoother.add(1000, 2), 1000);
}
