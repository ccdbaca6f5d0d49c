/*
 * Drives the model's room-light following with a simulated light sensor and checks what reaches
 * the simulated monitors over brightness code 0x10. A sensor reading in lux becomes a room level
 * from 0 to 1, each display's own offset is added, and the result goes out as a percentage. The
 * tests also cover a closed lid, a missing sensor and a brightness drag that is still on its way.
 * Readings and writes arrive through the event loop, so most steps wait with runUntil before
 * checking.
 */
#include "AppModelFixture.h"

namespace Lumivane::Testing {
namespace {

using RoomLightTest = AppModelTest;

TEST_F(RoomLightTest, TheFirstReadingIsTakenRawAndOffsetsAreAdded)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"));
    refresh();
    LumivaneSettings settings = model().settings();
    // Added to the room level: 2500 lux gives 1.0, so this display is sent 1.0 - 0.3 = 0.7, as 70,
    // while the one without an offset gets 100.
    settings.update(keyOf(modelB), [](DisplaySettings& s) { s.roomLightOffset = -0.3; });
    model().setSettings(settings);
    platform.simulatedLightSensor().setSensors(0, { { QStringLiteral("als"), 2500.0 } });
    for (auto& [number, monitor] : monitors)
        monitor->clearLog();

    model().setRoomLight(true);
    ASSERT_TRUE(runUntil([&] { return events(QStringLiteral("room-light-applied")).size() == 2; }));
    EXPECT_EQ(model().roomLightStatus(), (RoomLightStatus { RoomLightStatus::State::following, 2500, 1.0 }));
    EXPECT_EQ(setValues(*monitors[1], 0x10), std::vector<std::uint16_t> { 100 });
    EXPECT_EQ(setValues(*monitors[2], 0x10), std::vector<std::uint16_t> { 70 });
    EXPECT_TRUE(model().roomLightHasChanges());
    model().forgetRoomLightChanges();
    EXPECT_FALSE(model().roomLightHasChanges());

    // A closed lid forgets the smoothing; the next reading is taken raw again.
    platform.simulatedLightSensor().setLidClosed(true);
    ASSERT_TRUE(
        runUntil([&] { return model().roomLightStatus().state == RoomLightStatus::State::lidClosed; }));
    EXPECT_FALSE(model().roomLevel());
    // Set while the lid is still closed, so the first reading after it opens is 3 lux and not the
    // old 2500.
    platform.simulatedLightSensor().setSensors(0, { { QStringLiteral("als"), 3.0 } });
    platform.simulatedLightSensor().setLidClosed(false);
    ASSERT_TRUE(
        runUntil([&] { return model().roomLightStatus().state == RoomLightStatus::State::following; }));
    EXPECT_EQ(model().roomLightStatus().lux, 3);
    // Smoothing carried over from the earlier level of 1.0 would leave this above 0.15.
    EXPECT_DOUBLE_EQ(*model().roomLevel(), 0.15);

    model().setRoomLight(false);
    EXPECT_EQ(model().roomLightStatus().state, RoomLightStatus::State::off);
    const auto states = events(QStringLiteral("room-light-state"));
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().value(QStringLiteral("state")).toString(), QStringLiteral("off"));
}

TEST_F(RoomLightTest, ADisplayWhoseBrightnessIsBeingDraggedIsLeftAlone)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    platform.simulatedLightSensor().setSensors(0, { { QStringLiteral("als"), 2500.0 } });
    // The closed gate keeps the dragged level on its way for as long as the room light is being
    // watched.
    gates[1]->close();
    model().drag(PresetLevel::brightness, 0.2, keyOf(modelA), false, false);
    model().setRoomLight(true);
    ASSERT_TRUE(runUntil([&] { return model().roomLightActive(); }));
    // Nothing can be waited for when no write is expected, so the room light just gets time to
    // act.
    pumpEvents(50);
    EXPECT_TRUE(events(QStringLiteral("room-light-applied")).empty());
    gates[1]->open();
    ASSERT_TRUE(runUntil([&] { return model().drainingLevels().empty(); }));
    model().setRoomLight(false);
}

// The room light ticks while a drag's first level is on its way and its newest waits: the newest goes out
// next, as dragged, with no room-light level between.
TEST_F(RoomLightTest, ADraggedLevelStillQueuedIsWrittenAsDragged)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    monitors[1]->clearLog();
    const QString key = keyOf(modelA);
    platform.simulatedLightSensor().setSensors(0, { { QStringLiteral("als"), 2500.0 } });
    gates[1]->close();
    model().drag(PresetLevel::brightness, 0.2, key, false, false);
    // The first level must have reached the gate before the second drag, so that 0.6 queues behind
    // 0.2 rather than taking its place.
    ASSERT_TRUE(runUntil([&] { return gates[1]->waiting() > 0; }));
    model().drag(PresetLevel::brightness, 0.6, key, false, false);
    model().setRoomLight(true);
    ASSERT_TRUE(runUntil([&] { return model().roomLightActive(); }));
    pumpEvents(50);
    gates[1]->open();
    ASSERT_TRUE(runUntil([&] { return model().drainingLevels().empty(); }));
    model().setRoomLight(false);

    const std::vector<std::uint16_t> sent = setValues(*monitors[1], 0x10);
    ASSERT_GE(sent.size(), 2u);
    // Only the first two are compared, since the room light may write its own level once the drag
    // has drained. The size check above keeps begin() + 2 in range.
    EXPECT_EQ(
        std::vector<std::uint16_t>(sent.begin(), sent.begin() + 2), (std::vector<std::uint16_t> { 20, 60 }));
}

TEST_F(RoomLightTest, WithoutASensorNothingFollows)
{
    platform.simulatedLightSensor().setSourceCount(0);
    model().setRoomLight(true);
    EXPECT_EQ(model().roomLightStatus().state, RoomLightStatus::State::noSensor);
    const auto switched = events(QStringLiteral("room-light"));
    ASSERT_EQ(switched.size(), 1u);
    // The event carries the flag as text; a JSON boolean would make toString() return an empty
    // string.
    EXPECT_EQ(switched[0].value(QStringLiteral("sensor")).toString(), QStringLiteral("false"));
}

} // namespace
} // namespace Lumivane::Testing
