#include "Panel/SoundViewFeed.h"

#include "AppModel/AppModelSoundFixture.h"

#include <QTest>

namespace Lumivane::Testing {
namespace {

// The sound views over a model with a monitor whose speakers are an output, one whose speakers no output
// stands for, the laptop's speakers in use and headphones with a program left on them.
class SoundViewFeedTest : public SoundTest
{
protected:
    void SetUp() override
    {
        addMonitor(1, QStringLiteral("DP-1"), 0xA001, QStringLiteral("Monitor A"));
        addMonitor(2, QStringLiteral("DP-2"), 0xB002, QStringLiteral("Monitor B"));
        refresh();
        putOutput(5, QStringLiteral("HDMI / DisplayPort 1"), std::nullopt, QStringLiteral("Monitor A"));
        putOutput(6, QStringLiteral("Speakers"), 0.4);
        AudioDeviceInfo speakers = *platform.simulatedAudio().device(6, true);
        speakers.muted = false;
        speakers.muteSettable = true;
        platform.simulatedAudio().putDevice(speakers);
        putOutput(7, QStringLiteral("Headphones"), 0.5);
        platform.simulatedAudio().putDefault(6, true);
        putPlayer(10, 7, 4242, QStringLiteral("player"));
        QCoro::waitFor(model().refreshAudio());
        settle();
    }

    // Lets the feed's coalesced update run.
    void settle() { pumpEvents(5); }

    SoundViewModel view;
    SoundViewFeed feed { model(), view };
};

TEST_F(SoundViewFeedTest, TheViewsDrawWhatTheModelPublishes)
{
    const SoundViewModel::State& state = view.state();
    EXPECT_EQ(state.outputs, model().outputs());
    EXPECT_EQ(state.inputs, model().inputs());
    EXPECT_EQ(state.strays, model().strays());
    ASSERT_EQ(state.strays.size(), 1);
    // The monitor's output carries the monitor's volume; the other monitor is listed by its speakers.
    const std::optional<DisplayRow> monitorA = model().monitor(output(5));
    ASSERT_TRUE(monitorA);
    ASSERT_TRUE(state.monitors.contains(5));
    EXPECT_EQ(state.monitors.value(5).volume, monitorA->volume);
    EXPECT_FALSE(state.monitors.value(5).muted);
    EXPECT_EQ(state.monitors.size(), 1);
    ASSERT_EQ(state.speakers.size(), 1);
    EXPECT_EQ(state.speakers[0].key, keyOf(0xB002));
    EXPECT_EQ(state.speakers[0].identityName, QStringLiteral("Monitor B"));
    EXPECT_TRUE(state.speakers[0].volume.has_value());

    // A device plugged in shows once the views come on screen and ask for the lists again.
    AudioDeviceInfo dock;
    dock.id = 8;
    dock.name = QStringLiteral("Dock");
    platform.simulatedAudio().putDevice(dock);
    int changes = 0;
    QObject::connect(&view, &SoundViewModel::changed, [&] { ++changes; });
    view.appeared();
    // The lists are read off the main thread: wait for their answer, not for a number of events.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.state().outputs.size() == 4; }));
    settle();
    EXPECT_EQ(view.state().outputs.size(), 4);
    // The lists that changed together are drawn once.
    EXPECT_EQ(changes, 1);
    view.appeared();
    settle();
    EXPECT_EQ(changes, 1);
}

TEST_F(SoundViewFeedTest, WhatTheViewsAskForReachesTheSystemOrTheMonitor)
{
    // A plain device: its own volume, its mute, and making it the one in use; each reaches the system
    // in its turn, away from the main thread.
    view.setVolume(7, true, 0.25);
    EXPECT_TRUE(
        runUntil([&] { return platform.simulatedAudio().device(7, true)->volume.value_or(-1) == 0.25; }));
    view.toggleMute(6, true);
    EXPECT_TRUE(runUntil([&] { return platform.simulatedAudio().device(6, true)->muted == true; }));
    view.makeActive(7, true);
    EXPECT_TRUE(runUntil([&] { return platform.simulatedAudio().defaultDevice(true) == 7u; }));
    QCoro::waitFor(model().refreshAudio());
    settle();
    EXPECT_TRUE(output(7).isActive);

    // A monitor's speakers, through its output or its own row: over DDC, through the level queue.
    view.setVolume(5, true, 0.6);
    EXPECT_TRUE(runUntil([&] { return setValues(*monitors[1], 0x62) == std::vector<std::uint16_t> { 60 }; }));
    view.setSpeakersVolume(keyOf(0xB002), 0.3);
    EXPECT_TRUE(runUntil([&] { return setValues(*monitors[2], 0x62) == std::vector<std::uint16_t> { 30 }; }));
    view.toggleSpeakersMute(keyOf(0xB002));
    EXPECT_TRUE(runUntil([&] {
        settle();
        return !view.state().speakers.isEmpty() && view.state().speakers[0].muted;
    }));
    EXPECT_EQ(view.state().speakers[0].volume, 0.0);
    EXPECT_EQ(setValues(*monitors[2], 0x62).back(), 0);
}

TEST_F(SoundViewFeedTest, MoveHereBringsTheStrayBackAndTheNotesFollow)
{
    // The player is left on the headphones while the speakers play, and this time it stays there.
    ASSERT_EQ(view.state().strays.size(), 1);
    const QString id = view.state().strays[0].id();
    platform.simulatedAudio().setStreamsStuck(true);
    view.moveHere(id);
    EXPECT_TRUE(runUntil([&] {
        settle();
        return view.state().unmoved.contains(id) && !view.state().movingSound;
    }));
    const int requests = platform.simulatedAudio().moveRequests();
    EXPECT_GT(requests, 0);
    // A stray that stayed is not moved again from its note.
    view.moveHere(id);
    pumpEvents(20);
    EXPECT_EQ(platform.simulatedAudio().moveRequests(), requests);
}

} // namespace
} // namespace Lumivane::Testing
