/*
 * Pins down how an XDR display is recognised, how a boost amount becomes a gain, and how that gain
 * reaches the gamma tables. The first two are checked with rows of plain values. The rest run a
 * GammaState over simulated tables that hold one display, and check both the ramp written and the
 * factor the state remembers. Not-a-number input has to mean no boost in each of the three.
 */
#include "DisplayEngine/XDRBoost.h"

#include "DisplayEngine/GammaState.h"
#include "DisplayEngine/SoftwareDimmer.h"
#include "Simulated/SimulatedGammaTables.h"

#include <gtest/gtest.h>
#include <limits>

namespace Lumivane {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(XDRBoost, QualifiesXDRScreensWithHeadroomToSpare)
{
    struct Case
    {
        const char* name;
        double headroom;
        bool xdr;
    };
    // The name must contain XDR in either case, and the headroom must be above 1.5: 1.5 itself is
    // too little, 1.6 is enough.
    const Case cases[] = {
        { "Pro Display XDR", 1.6, true },
        { "studio xdr", 1.6, true },
        { "studio xdr", 1.5, false },
        { "Studio Display", 16.0, false },
        { "XDR", nan, false },
        { "", 2.0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XDRBoost::isXDR(QString::fromUtf8(c.name), c.headroom), c.xdr);
    }
}

TEST(XDRBoost, GainNeverAsksForMoreThanTheHeadroom)
{
    struct Case
    {
        double amount;
        double headroom;
        double gain;
    };
    // The amount, held to 0 to 1, moves the gain from 1 towards the headroom, itself held between
    // 1 and the maximum: 1 + 0.5 * (1.6 - 1) = 1.3, and 3.0 counts as 2.0, which gives 1.5.
    const Case cases[] = {
        { 0.5, 1.6, 1.3 },
        { 0.5, 3.0, 1.5 },
        { 0.5, 0.9, 1.0 },
        { 1.4, 2.5, 2.0 },
        { -0.2, 2.5, 1.0 },
        { nan, 2.5, 1.0 },
        { 0.5, nan, 1.0 },
        { 1.0, 1.0, 1.0 },
        { 1.0, 1.999, 1.999 },
        { 1.0, 2.0, XDRBoost::maximumGain },
        { 1.0, std::numeric_limits<double>::infinity(), XDRBoost::maximumGain },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " with headroom " << c.headroom);
        EXPECT_DOUBLE_EQ(XDRBoost::gain(c.amount, c.headroom), c.gain);
    }
}

class XDRBoostApply : public testing::Test
{
protected:
    void SetUp() override { tables.addDisplay(display, { own }); }

    static std::vector<float> times(const std::vector<float>& table, double factor)
    {
        return SoftwareDimmer::scale(table, factor, XDRBoost::maximumGain);
    }

    static constexpr std::uint32_t display = 3;
    const GammaRamp own { { 0.0f, 0.4f, 0.8f }, { 0.0f, 0.3f, 0.7f }, { 0.0f, 0.2f, 0.6f } };
    SimulatedGammaTables tables;
    // Built from tables, so it must stay declared after it.
    GammaState state { tables };
};

TEST_F(XDRBoostApply, AGainScalesTheOriginalTablesUpToTheMaximum)
{
    EXPECT_TRUE(XDRBoost::apply(state, 1.5, display));
    EXPECT_EQ(tables.ramp(display),
        (GammaRamp { times(own.red, 1.5), times(own.green, 1.5), times(own.blue, 1.5) }));
    // 0.8 * 1.5 is 1.2, so boosted entries may pass 1.0 and must not be clipped there.
    EXPECT_EQ(tables.ramp(display)->red.back(), static_cast<float>(0.8f * 1.5));

    EXPECT_TRUE(XDRBoost::apply(state, 3.0, display));
    EXPECT_EQ(state.appliedFactor(display), XDRBoost::maximumGain);
}

TEST_F(XDRBoostApply, NoGainResetsWhateverFactorTheDisplayHad)
{
    ASSERT_TRUE(state.apply(0.6, display, 1.0));
    // So close to 1 counts as no gain: the 0.6 is taken off, and no factor is recorded.
    EXPECT_TRUE(XDRBoost::apply(state, 1.00005, display));
    EXPECT_FALSE(state.appliedFactor(display));
    EXPECT_EQ(tables.ramp(display), own);

    // An unchanged display is left alone.
    const int writes = tables.writeCount(display);
    EXPECT_TRUE(XDRBoost::apply(state, 1.0, display));
    EXPECT_TRUE(XDRBoost::apply(state, nan, display));
    EXPECT_EQ(tables.writeCount(display), writes);
}

TEST_F(XDRBoostApply, ARefusedGainReportsFailure)
{
    tables.setRefusing(display, true);
    EXPECT_FALSE(XDRBoost::apply(state, 1.5, display));
    EXPECT_FALSE(state.appliedFactor(display));
}

} // namespace
} // namespace Lumivane
