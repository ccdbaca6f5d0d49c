/*
 * Checks how a level from 0 to 1 becomes a number of lit segments out of 16.
 */
#include "Panel/OnScreenDisplayBar.h"

#include <gtest/gtest.h>
#include <limits>

using namespace Lumivane;

TEST(OnScreenDisplayBar, LitSegmentsRoundHalfAwayFromZero)
{
    // The expected count is the value times 16, rounded and held within 0 to 16; 1e300 would not
    // fit an int, and NaN lights nothing.
    const struct
    {
        double value;
        int lit;
    } cases[] = {
        { 0.5, 8 },
        { 0.03, 0 }, // 0.48
        { 0.97, 16 }, // 15.52
        { 0.03125, 1 }, // exactly 0.5 rounds up
        { 0.09375, 2 }, // exactly 1.5
        { 0.0, 0 },
        { 1.0, 16 },
        { -0.2, 0 },
        { 1.3, 16 },
        { 1e300, 16 },
        { -std::numeric_limits<double>::infinity(), 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(OnScreenDisplayBar::litSegments(c.value), c.lit) << "value " << c.value;
}
