/*
 * Builds a preset for one added monitor and checks the text that the help hook makes of it.
 */
#include "Lumivane/AppModelPanelHooks.h"

#include "AppModel/AppModelFixture.h"

namespace Lumivane::Testing {
namespace {

using AppModelPanelHooksTest = AppModelTest;

TEST_F(AppModelPanelHooksTest, APresetsHelpTextIsItsSummaryLineByLine)
{
    addMonitor(1, QStringLiteral("DP-1"), 0xA001, QStringLiteral("Studio 27"));
    refresh();
    Preset preset;
    preset.id = QUuid::createUuid();
    preset.name = QStringLiteral("Day");
    // The key uses the number the monitor was added with, which ties these fractions to "Studio
    // 27": 0.8 reads as 80%, 0.5 as 50%.
    preset.values[keyOf(0xA001)] = { 0.8, 0.5, {}, {}, {} };
    preset.systemVolume = 0.3;
    const PanelHooks hooks = panelHooksFor(model(), platform);
    ASSERT_TRUE(hooks.presetHelp);
    EXPECT_EQ(hooks.presetHelp(preset),
        QStringLiteral("Studio 27: brightness 80%, contrast 50%\nOutput in use: volume 30%"));
}

} // namespace
} // namespace Lumivane::Testing
