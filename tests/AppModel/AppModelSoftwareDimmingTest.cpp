#include "AppModelFixture.h"

#include <algorithm>

namespace Lumivane::Testing {
namespace {

using Fault = SimulatedMonitor::Fault;

struct LaunchDimmingCase
{
    const char* name;
    Fault fault;
    bool allowed;
    double saved;
    bool restoreAfterWake;
    // The factor on the display's gamma tables after the launch.
    std::optional<double> applied;
    // The brightness its row shows.
    double shown;
};

void PrintTo(const LaunchDimmingCase& c, std::ostream* out)
{
    *out << c.name;
}

class LaunchDimmingTest : public AppModelTest, public testing::WithParamInterface<LaunchDimmingCase>
{
};

// The quit puts every display's gamma back, and so does the launch; the next run starts from the saved
// level.
TEST_P(LaunchDimmingTest, ADisplayDimmedInSoftwareComesBackAtItsSavedLevel)
{
    const LaunchDimmingCase& c = GetParam();
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Office 24"))->setFault(c.fault);
    const QString key = keyOf(modelB);
    refresh();
    LumivaneSettings settings = model().settings();
    settings.restoreAfterWake = c.restoreAfterWake;
    settings.update(key, [&](DisplaySettings& s) {
        s.allowSoftwareDimming = c.allowed;
        s.brightness = c.saved;
    });
    model().setSettings(settings);
    ASSERT_TRUE(model().saveSettings());
    if (c.allowed && c.fault != Fault::None) {
        QCoro::waitFor(model().setBrightness(c.saved, key, false, false, false));
        ASSERT_EQ(GammaState::shared().appliedFactor(2), c.saved);
    }

    restartModel();
    SoftwareDimmer::resetAll();
    refresh();

    ASSERT_EQ(model().rows().size(), 1u);
    EXPECT_EQ(model().rows()[0].brightness, c.shown);
    EXPECT_EQ(GammaState::shared().appliedFactor(2), c.applied);
    EXPECT_EQ(model().controller(key)->softwareFactor(), c.applied.value_or(1.0));
    // What a preset made now records.
    const auto levels = model().currentLevels().values;
    if (c.allowed) {
        EXPECT_EQ(levels.at(key).brightness, c.shown);
    }
    EXPECT_EQ(model().settings().settings(key).brightness, c.fault == Fault::None ? 0.5 : c.saved);
}

INSTANTIATE_TEST_SUITE_P(Table, LaunchDimmingTest,
    testing::Values(LaunchDimmingCase { "dimmed", Fault::DDCOff, true, 0.52, true, 0.52, 0.52 },
        LaunchDimmingCase { "dimmedWithoutReplugRestore", Fault::DDCOff, true, 0.52, false, 0.52, 0.52 },
        LaunchDimmingCase { "ddcSwitchedOff", Fault::NullMessage, true, 0.3, true, 0.3, 0.3 },
        LaunchDimmingCase { "notAllowed", Fault::DDCOff, false, 0.52, true, std::nullopt, 1.0 },
        LaunchDimmingCase { "savedAtFull", Fault::DDCOff, true, 1.0, true, std::nullopt, 1.0 },
        // A monitor that answers is set through DDC/CI; its reading is its level.
        LaunchDimmingCase { "answersDDC", Fault::None, true, 0.52, true, std::nullopt, 0.5 }),
    [](const testing::TestParamInfo<LaunchDimmingCase>& info) { return std::string(info.param.name); });

class FirstPlugDimmingTest : public AppModelTest, public testing::WithParamInterface<bool>
{
};

// A display seen in an earlier run, dimmed in software then, plugged in for the first time in this run:
// its gamma is set once, to its saved level, whether or not the replug restore runs.
TEST_P(FirstPlugDimmingTest, ADisplayFirstPluggedInMidRunIsDimmedOnce)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    const QString key = keyOf(modelB);
    LumivaneSettings settings = model().settings();
    settings.restoreAfterWake = GetParam();
    settings.update(key, [](DisplaySettings& s) {
        s.allowSoftwareDimming = true;
        s.brightness = 0.4;
    });
    model().setSettings(settings);

    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Office 24"))->setFault(Fault::DDCOff);
    const int before = platform.simulatedGammaTables().writeCount(2);
    refresh();
    EXPECT_EQ(platform.simulatedGammaTables().writeCount(2) - before, 1);
    EXPECT_EQ(GammaState::shared().appliedFactor(2), 0.4);
    const auto row = std::find_if(
        model().rows().cbegin(), model().rows().cend(), [&](const DisplayRow& r) { return r.id() == key; });
    ASSERT_NE(row, model().rows().cend());
    EXPECT_EQ(row->brightness, 0.4);
}

INSTANTIATE_TEST_SUITE_P(ReplugRestore, FirstPlugDimmingTest, testing::Bool(),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "on" : "off"; });

} // namespace
} // namespace Lumivane::Testing
