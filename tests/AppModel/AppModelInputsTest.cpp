/*
 * Checks how the model lists a monitor's inputs, picks the command that switches them and handles
 * a switch that fails. Loading the inputs comes first, because it fills the input state that a
 * later switch updates. The tests compare that state with the recorded events, the saved settings
 * and the activity log.
 */
#include "AppModelFixture.h"

namespace Lumivane::Testing {
namespace {

using InputsTest = AppModelTest;

TEST_F(InputsTest, TheFirstLoadReadsAndSavesLaterOnesUseTheSettingsAndAskAgainReadsAgain)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    const QString key = keyOf(modelA);
    // With false, the monitor is asked when no list is saved yet. The list is then kept in the
    // settings, so the second call adds no event, while true asks again and adds one.
    QCoro::waitFor(model().loadInputs(key, false));
    ASSERT_EQ(events(QStringLiteral("inputs-listed")).size(), 1u);
    EXPECT_EQ(events(QStringLiteral("inputs-listed"))[0].value(QStringLiteral("codes")).toString(),
        QStringLiteral("0F 11 12"));
    EXPECT_EQ(
        model().settings().settings(key).listedInputs, (std::vector<std::uint16_t> { 0x0F, 0x11, 0x12 }));
    ASSERT_TRUE(model().inputStates().contains(key));
    const AppModel::InputState state = model().inputStates().at(key);
    EXPECT_TRUE(state.listed);
    EXPECT_EQ(state.current, 0x0F);
    EXPECT_EQ(state.choices.size(), 3);

    QCoro::waitFor(model().loadInputs(key, false));
    EXPECT_EQ(events(QStringLiteral("inputs-listed")).size(), 1u);
    QCoro::waitFor(model().loadInputs(key, true));
    EXPECT_EQ(events(QStringLiteral("inputs-listed")).size(), 2u);
}

TEST_F(InputsTest, TheMakerOfTheDisplayChoosesTheCommandUnlessOneIsSaved)
{
    DisplayRow row;
    // The row is built by hand and belongs to no monitor, so the choice can rest on its identity
    // and the settings alone.
    row.identity = { InputSource::lgVendor, 0x5B7F, 1, QStringLiteral("LG Monitor"), false, 0 };
    EXPECT_EQ(model().inputCommand(row), InputCommand::lg);
    LumivaneSettings settings = model().settings();
    settings.update(row.id(), [](DisplaySettings& s) { s.inputCommand = InputCommand::standard; });
    model().setSettings(settings);
    EXPECT_EQ(model().inputCommand(row), InputCommand::standard);
    DisplayRow other;
    other.identity = row.identity;
    // The changed vendor also changes the row's key, so the command saved for the first row does
    // not apply here.
    other.identity.vendor = 0x10AC;
    EXPECT_EQ(model().inputCommand(other), InputCommand::standard);
}

TEST_F(InputsTest, ARefusedSwitchIsRecordedAndKeepsTheCurrentInput)
{
    auto monitor = addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    const QString key = keyOf(modelA);
    QCoro::waitFor(model().loadInputs(key, false));
    // The fault is set after the inputs were loaded, so that 0x0F is known as the current input
    // and can be seen to stay.
    monitor->setFault(SimulatedMonitor::Fault::WriteError);
    QCoro::waitFor(model().switchInput(0x11, key));
    const auto switched = events(QStringLiteral("input-switched"));
    ASSERT_EQ(switched.size(), 1u);
    EXPECT_EQ(switched[0].value(QStringLiteral("ok")).toString(), QStringLiteral("false"));
    EXPECT_EQ(model().inputStates().at(key).current, 0x0F);
    for (const ActivityEntry& entry : activityEntries())
        EXPECT_NE(entry.kind, ActivityKind::input);

    // The same switch with the fault gone shows that the refusal left nothing behind: the state
    // moves to 0x11 and the activity log gets its entry.
    monitor->setFault(SimulatedMonitor::Fault::None);
    QCoro::waitFor(model().switchInput(0x11, key));
    EXPECT_EQ(model().inputStates().at(key).current, 0x11);
    EXPECT_EQ(activityEntries().back().kind, ActivityKind::input);
}

} // namespace
} // namespace Lumivane::Testing
