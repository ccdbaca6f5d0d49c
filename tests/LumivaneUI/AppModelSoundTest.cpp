/*
 * Checks how the app model follows sound devices and the programs playing on them, and how the
 * sound views show that and act on it. A stray is a program still playing on an output other than
 * the one in use. Tests change the simulated audio and then look at the model; devices put in
 * after the model was first used need refreshAudio() before it lists them. The later tests go
 * through the view model and its feed, whose updates are gathered and run from the event loop, so
 * events must be pumped before the state is read.
 */
#include "AppModelFixture.h"
#include "LumivaneUI/SoundViewFeed.h"

namespace Lumivane::Testing {
namespace {

// Adds short ways to put outputs and playing programs into the simulated audio, and to fetch an
// output as the model sees it.
class SoundTest : public AppModelTest
{
protected:
    // An output without a volume is also marked as not settable, so the two cannot disagree. The
    // monitor's name is left unset when empty, which is how a device with no monitor behind it
    // looks.
    void putOutput(quint32 id, const QString& name, std::optional<double> volume, QString monitorName = {})
    {
        AudioDeviceInfo device;
        device.id = id;
        device.name = name;
        device.volume = volume;
        device.volumeSettable = volume.has_value();
        if (!monitorName.isEmpty())
            device.monitorName = monitorName;
        platform.simulatedAudio().putDevice(device);
    }
    void putPlayer(quint32 stream, quint32 device, qint32 pid, const QString& app)
    {
        AudioStreamInfo info;
        info.id = stream;
        info.device = device;
        info.pid = pid;
        info.applicationName = app;
        platform.simulatedAudio().putStream(info, true);
    }
    // Returns a copy, so fetch it again after a change. An unknown id records a failure and gives
    // an empty device: the function returns a value, so a fatal gtest assertion cannot be used
    // here, and the test runs on.
    AudioDevice output(quint32 id)
    {
        for (const AudioDevice& device : model().outputs()) {
            if (device.id == id)
                return device;
        }
        ADD_FAILURE() << "no output " << id;
        return {};
    }
};

// The player sits on output 2 while 1 is in use, so it is a stray from the start. When the default
// changes to 3, strays are held back for a while, because programs may still be following the
// change.
TEST_F(SoundTest, StraysWaitUntilTheOutputHasSettled)
{
    putOutput(1, QStringLiteral("Speakers"), 0.5);
    putOutput(2, QStringLiteral("Headphones"), 0.5);
    putOutput(3, QStringLiteral("Dock"), 0.5);
    platform.simulatedAudio().putDefault(1, true);
    putPlayer(10, 2, 4242, QStringLiteral("Player"));
    model();
    // Present at launch: reported by the first look, recorded once however often it is seen.
    ASSERT_EQ(model().strays().size(), 1);
    model().refreshAudio();
    EXPECT_EQ(events(QStringLiteral("audio-stray")).size(), 1u);

    // From here time moves just when the test advances it, so each check happens at a known moment
    // after the change.
    platform.virtualClock().setAutoAdvance(false);
    platform.simulatedAudio().putDefault(3, true);
    model().refreshAudio();
    EXPECT_TRUE(model().strays().isEmpty());
    platform.virtualClock().advance(1s);
    model().refreshAudio();
    EXPECT_TRUE(model().strays().isEmpty());
    // This makes 1 s + 1.05 s = 2.05 s since the change, and the stray is still held back. The
    // next step of 100 ms reaches 2.15 s, by which time it must be reported, without another
    // refreshAudio().
    platform.virtualClock().advance(1050ms);
    pumpEvents(20);
    EXPECT_TRUE(model().strays().isEmpty());
    platform.virtualClock().advance(100ms);
    runUntil([&] { return !model().strays().isEmpty(); });
    EXPECT_EQ(model().strays().size(), 1);
    // Every waiting re-check ends before the clock goes.
    platform.virtualClock().advance(3s);
    pumpEvents(20);
    platform.virtualClock().setAutoAdvance(true);
}

// One outcome of moving a stray: whether the simulated streams refuse to move, and the result and
// opening words expected in the report.
struct MoveCase
{
    const char* name;
    bool stuck;
    bool moved;
    QString detailStart;
};

class MoveHereTest : public SoundTest, public testing::WithParamInterface<MoveCase>
{
};

// The same steps run for a stream that follows and for one that stays. Either way there is one
// event and one sound entry, and the model is no longer moving anything afterwards. The stray's id
// is among the unmoved just when the move failed.
TEST_P(MoveHereTest, TheMoveIsWatchedAndReported)
{
    const MoveCase c = GetParam();
    putOutput(1, QStringLiteral("Speakers"), 0.5);
    putOutput(2, QStringLiteral("Headphones"), 0.5);
    platform.simulatedAudio().putDefault(1, true);
    putPlayer(10, 2, 4242, QStringLiteral("Player"));
    platform.simulatedAudio().setStreamsStuck(c.stuck);
    ASSERT_EQ(model().strays().size(), 1);
    // A copy, because the model's list can change during the move while the id is still needed for
    // the last checks.
    const StrayPlayback stray = model().strays().front();

    QCoro::waitFor(model().moveHere(stray));
    const auto moves = events(QStringLiteral("audio-move-here"));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].value(QStringLiteral("moved")).toString(),
        c.moved ? QStringLiteral("true") : QStringLiteral("false"));
    EXPECT_EQ(moves[0].value(QStringLiteral("back")).toString(), QStringLiteral("true"));
    const ActivityEntry last = activityEntries().back();
    EXPECT_EQ(last.kind, ActivityKind::sound);
    ASSERT_TRUE(last.detail);
    EXPECT_TRUE(last.detail->startsWith(c.detailStart)) << last.detail->toStdString();
    EXPECT_EQ(model().unmoved().contains(stray.id()), !c.moved);
    EXPECT_FALSE(model().movingSound());
}

// The generator turns the case name into the end of the test name, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Outcomes, MoveHereTest,
    testing::Values(
        MoveCase { "moved", false, true, QStringLiteral("sound moved from Headphones to Speakers") },
        MoveCase { "stayed", true, false, QStringLiteral("kept playing on Headphones") }),
    [](const auto& info) { return std::string(info.param.name); });

// Volume changes to one device are gathered into a single waiting entry: 0.3 and 0.4 on the
// speakers give one, not two. A change on the headphones must write that entry first, or it would
// be lost or come out in the wrong order.
TEST_F(SoundTest, AnotherDevicesChangeWritesTheWaitingEntryFirst)
{
    putOutput(1, QStringLiteral("Speakers"), 0.5);
    putOutput(2, QStringLiteral("Headphones"), 0.2);
    platform.simulatedAudio().putDefault(1, true);
    EXPECT_TRUE(model().setVolume(0.3, output(1)));
    EXPECT_TRUE(model().setVolume(0.4, output(1)));
    EXPECT_TRUE(model().setVolume(0.6, output(2)));
    // Gives the headphones' entry, which has no later change to push it out, time to be written.
    QCoro::waitFor(platform.clock().sleep(1s));
    QCoreApplication::processEvents();
    std::vector<ActivityEntry> volumes;
    for (const ActivityEntry& entry : activityEntries()) {
        if (entry.kind == ActivityKind::volume)
            volumes.push_back(entry);
    }
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[0].subject, QStringLiteral("Speakers"));
    EXPECT_EQ(volumes[1].subject, QStringLiteral("Headphones"));
}

// With no output there is nothing to set, and the call says so by returning false. Once there is
// one, 1.7 is cut to 1.0 and counts as a success.
TEST_F(SoundTest, TheSystemVolumeIsClampedAndNeedsAnOutput)
{
    EXPECT_FALSE(model().setSystemVolume(0.5, true));
    putOutput(1, QStringLiteral("Speakers"), 0.5);
    platform.simulatedAudio().putDefault(1, true);
    model().refreshAudio();
    EXPECT_TRUE(model().setSystemVolume(1.7, false));
    EXPECT_EQ(output(1).volume, 1.0);
}

TEST_F(SoundTest, AnOutputNamingAMonitorIsItsSpeakers)
{
    addMonitor(1, QStringLiteral("DP-1"), 0xA001, QStringLiteral("Monitor A"));
    addMonitor(2, QStringLiteral("DP-2"), 0xB002, QStringLiteral("Monitor B"));
    refresh();
    putOutput(5, QStringLiteral("HDMI / DisplayPort 1"), 0.8, QStringLiteral("Monitor A"));
    // Apart from case and spaces this is Monitor B's name, yet the device has its own volume and
    // no monitor name, so it must not be taken for that monitor's speakers. Monitor B therefore
    // stays in the list of those without an output.
    putOutput(6, QStringLiteral("  monitor b "), 0.8);
    model().refreshAudio();
    const std::optional<DisplayRow> speakers = model().monitor(output(5));
    ASSERT_TRUE(speakers);
    EXPECT_EQ(speakers->id(), keyOf(0xA001));
    // A device with a volume of its own and no monitor behind it is no display's speakers.
    EXPECT_FALSE(model().monitor(output(6)));
    const std::vector<DisplayRow> without = model().speakersWithoutOutput();
    ASSERT_EQ(without.size(), 1u);
    EXPECT_EQ(without[0].id(), keyOf(0xB002));
}

// The sound views over a model with a monitor whose speakers are an output, one whose speakers no output
// stands for, the laptop's speakers in use and headphones with a program left on them.
class SoundViewFeedTest : public SoundTest
{
protected:
    // The feed, a member, has already asked for the model by the time this runs, so the devices
    // put in here reach it through refreshAudio(). The final settle() lets the views catch up
    // before a test body reads them.
    void SetUp() override
    {
        addMonitor(1, QStringLiteral("DP-1"), 0xA001, QStringLiteral("Monitor A"));
        addMonitor(2, QStringLiteral("DP-2"), 0xB002, QStringLiteral("Monitor B"));
        refresh();
        // It has no volume of its own, so what the views show for it has to come from Monitor A.
        putOutput(5, QStringLiteral("HDMI / DisplayPort 1"), std::nullopt, QStringLiteral("Monitor A"));
        putOutput(6, QStringLiteral("Speakers"), 0.4);
        // putOutput() sets no mute, so the device is read back, given one and put in again under
        // the same id.
        AudioDeviceInfo speakers = *platform.simulatedAudio().device(6, true);
        speakers.muted = false;
        speakers.muteSettable = true;
        platform.simulatedAudio().putDevice(speakers);
        putOutput(7, QStringLiteral("Headphones"), 0.5);
        platform.simulatedAudio().putDefault(6, true);
        putPlayer(10, 7, 4242, QStringLiteral("player"));
        model().refreshAudio();
        settle();
    }

    // Lets the feed's coalesced update run.
    void settle() { pumpEvents(5); }

    // Must stay above the feed: members are built in this order and destroyed in reverse, so the
    // view exists for as long as the feed that refers to it.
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
    // Of the three outputs just the one that names Monitor A has a monitor's entry; the laptop's
    // speakers and the headphones have none.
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
    // Three outputs were there and the dock makes four. Coming on screen is what makes the views
    // ask again; putting the device in is not enough by itself.
    view.appeared();
    settle();
    EXPECT_EQ(view.state().outputs.size(), 4);
    // The lists that changed together are drawn once.
    EXPECT_EQ(changes, 1);
    // Nothing has changed since the last look, so asking again must not make the views redraw.
    view.appeared();
    settle();
    EXPECT_EQ(changes, 1);
}

// The same view calls take two paths. Outputs 6 and 7 are changed in the simulated audio and can
// be checked right after the call. The monitors' speakers are written later through a queue, so
// those checks wait with runUntil().
TEST_F(SoundViewFeedTest, WhatTheViewsAskForReachesTheSystemOrTheMonitor)
{
    // A plain device: its own volume, its mute, and making it the one in use.
    view.setVolume(7, true, 0.25);
    EXPECT_DOUBLE_EQ(platform.simulatedAudio().device(7, true)->volume.value_or(-1), 0.25);
    view.toggleMute(6, true);
    EXPECT_EQ(platform.simulatedAudio().device(6, true)->muted, true);
    view.makeActive(7, true);
    EXPECT_EQ(platform.simulatedAudio().defaultDevice(true), 7u);
    settle();
    EXPECT_TRUE(output(7).isActive);

    // A monitor's speakers, through its output or its own row: over DDC, through the level queue.
    view.setVolume(5, true, 0.6);
    // Comparing the whole list demands exactly one write, 0.6 sent as 60.
    EXPECT_TRUE(runUntil([&] { return setValues(*monitors[1], 0x62) == std::vector<std::uint16_t> { 60 }; }));
    view.setSpeakersVolume(keyOf(0xB002), 0.3);
    EXPECT_TRUE(runUntil([&] { return setValues(*monitors[2], 0x62) == std::vector<std::uint16_t> { 30 }; }));
    view.toggleSpeakersMute(keyOf(0xB002));
    EXPECT_TRUE(runUntil([&] {
        // The view's state changes when the feed's update runs, so the events are pumped again on
        // each try.
        settle();
        return !view.state().speakers.isEmpty() && view.state().speakers[0].muted;
    }));
    EXPECT_EQ(view.state().speakers[0].volume, 0.0);
    // For these speakers muting is a written volume of 0, which is why the view shows them as
    // muted and at 0.0 together.
    EXPECT_EQ(setValues(*monitors[2], 0x62).back(), 0);
}

TEST_F(SoundViewFeedTest, MoveHereBringsTheStrayBackAndTheNotesFollow)
{
    // The player is left on the headphones while the speakers play, and this time it stays there.
    ASSERT_EQ(view.state().strays.size(), 1);
    const QString id = view.state().strays[0].id();
    // Makes the streams ignore move requests, so the first moveHere() ends with the stray's id
    // among the unmoved.
    platform.simulatedAudio().setStreamsStuck(true);
    view.moveHere(id);
    EXPECT_TRUE(runUntil([&] {
        settle();
        return view.state().unmoved.contains(id) && !view.state().movingSound;
    }));
    // The count must be above zero, or the comparison at the end would hold even if no move had
    // been tried.
    const int requests = platform.simulatedAudio().moveRequests();
    EXPECT_GT(requests, 0);
    // A stray that stayed is not moved again from its note.
    view.moveHere(id);
    // Gives a second request the chance to go out, so that an unchanged count means it was held
    // back and not merely late.
    pumpEvents(20);
    EXPECT_EQ(platform.simulatedAudio().moveRequests(), requests);
}

} // namespace
} // namespace Lumivane::Testing
