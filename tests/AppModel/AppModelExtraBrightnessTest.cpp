/*
 * Checks how extra brightness works through an AppModel on the simulated platform: which gains go
 * out, when they are taken back and how the amount is saved. Each test adds a monitor, gives its
 * gamma tables a range and refreshes before it switches anything. The results are read from the
 * recorded events, the model's own state, the settings and the recording on-screen display.
 */
#include "AppModelFixture.h"

namespace Lumivane::Testing {
namespace {

using ExtraBrightnessTest = AppModelTest;

TEST_F(ExtraBrightnessTest, TheGainIsWrittenOnceRemovedWhenOffAndForgottenWhenUnplugged)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Studio XDR"));
    // addMonitor() has already registered display 1 with default gamma tables, so the range is
    // given after it, and before the refresh.
    platform.simulatedGammaTables().addDisplay(1, { .range = { QStringLiteral("Studio XDR"), 1.6 } });
    refresh();
    const QString key = keyOf(modelA);

    // The recorded gain of 1.30 lies halfway between 1.0 and the range of 1.6.
    model().setExtraBrightness(true, key);
    auto recorded = events(QStringLiteral("extra-brightness"));
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].value(QStringLiteral("gain")).toString(), QStringLiteral("1.30"));
    EXPECT_EQ(recorded[0].value(QStringLiteral("ok")).toString(), QStringLiteral("true"));
    EXPECT_EQ(model().extraApplied().size(), 1u);
    EXPECT_TRUE(model().extraWindows().window(1));

    // Unchanged: a refresh writes and records nothing.
    refresh();
    EXPECT_EQ(events(QStringLiteral("extra-brightness")).size(), 1u);

    model().setExtraBrightness(false, key);
    recorded = events(QStringLiteral("extra-brightness"));
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[1].value(QStringLiteral("on")).toString(), QStringLiteral("false"));
    EXPECT_TRUE(model().extraApplied().empty());
    EXPECT_FALSE(model().extraWindows().window(1));

    // The third event is this switching on. Unplugging adds no fourth, yet the gain and the window
    // must both be gone after the refresh.
    model().setExtraBrightness(true, key);
    unplug(1);
    refresh();
    EXPECT_EQ(events(QStringLiteral("extra-brightness")).size(), 3u);
    EXPECT_TRUE(model().extraApplied().empty());
    EXPECT_FALSE(model().extraWindows().window(1));
}

TEST_F(ExtraBrightnessTest, TheAmountIsClampedAndNeedsAConnectedDisplay)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Studio XDR"));
    platform.simulatedGammaTables().addDisplay(1, { .range = { QStringLiteral("Studio XDR"), 3.0 } });
    refresh();
    const LumivaneSettings before = model().settings();
    // No monitor with this key was added, so the settings must compare equal to the copy taken
    // before.
    model().setExtraAmount(0.8, QStringLiteral("10AC-0004-00000004"), true);
    EXPECT_EQ(model().settings(), before);

    // 1.4 is saved as 1.0. One reading in total means that the call for the absent display showed
    // nothing.
    model().setExtraAmount(1.4, keyOf(modelA), true);
    EXPECT_EQ(model().settings().settings(keyOf(modelA)).extraBrightness, 1.0);
    ASSERT_EQ(hud.shown.size(), 1u);
    EXPECT_EQ(hud.shown[0].reading.caption, QStringLiteral("Extra brightness"));
}

} // namespace
} // namespace Lumivane::Testing
