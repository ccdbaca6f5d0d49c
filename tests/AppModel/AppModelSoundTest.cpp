#include "AppModelSoundFixture.h"

namespace Lumivane::Testing {
namespace {

TEST_F(SoundTest, StraysWaitUntilTheOutputHasSettled)
{
    putOutput(1, QStringLiteral("Speakers"), 0.5);
    putOutput(2, QStringLiteral("Headphones"), 0.5);
    putOutput(3, QStringLiteral("Dock"), 0.5);
    platform.simulatedAudio().putDefault(1, true);
    putPlayer(10, 2, 4242, QStringLiteral("Player"));
    model();
    // Present at launch: reported by the first look, recorded once however often it is seen.
    ASSERT_TRUE(runUntil([&] { return model().strays().size() == 1; }));
    QCoro::waitFor(model().refreshAudio());
    EXPECT_EQ(events(QStringLiteral("audio-stray")).size(), 1u);

    // Every look the watcher asks for is answered, and the re-check it starts has begun, before the clock
    // goes on: a look is judged when it is shown.
    const auto lookAgain = [&] {
        pumpEvents(20);
        QCoro::waitFor(model().refreshAudio());
        pumpEvents(20);
    };
    platform.virtualClock().setAutoAdvance(false);
    platform.simulatedAudio().putDefault(3, true);
    lookAgain();
    EXPECT_TRUE(model().strays().isEmpty());
    platform.virtualClock().advance(1s);
    lookAgain();
    EXPECT_TRUE(model().strays().isEmpty());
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

TEST_P(MoveHereTest, TheMoveIsWatchedAndReported)
{
    const MoveCase c = GetParam();
    putOutput(1, QStringLiteral("Speakers"), 0.5);
    putOutput(2, QStringLiteral("Headphones"), 0.5);
    platform.simulatedAudio().putDefault(1, true);
    putPlayer(10, 2, 4242, QStringLiteral("Player"));
    platform.simulatedAudio().setStreamsStuck(c.stuck);
    ASSERT_TRUE(runUntil([&] { return model().strays().size() == 1; }));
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

INSTANTIATE_TEST_SUITE_P(Outcomes, MoveHereTest,
    testing::Values(
        MoveCase { "moved", false, true, QStringLiteral("sound moved from Headphones to Speakers") },
        MoveCase { "stayed", true, false, QStringLiteral("kept playing on Headphones") }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundTest, AnotherDevicesChangeWritesTheWaitingEntryFirst)
{
    putOutput(1, QStringLiteral("Speakers"), 0.5);
    putOutput(2, QStringLiteral("Headphones"), 0.2);
    platform.simulatedAudio().putDefault(1, true);
    EXPECT_TRUE(model().setVolume(0.3, output(1)));
    EXPECT_TRUE(model().setVolume(0.4, output(1)));
    EXPECT_TRUE(model().setVolume(0.6, output(2)));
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

TEST_F(SoundTest, TheSystemVolumeIsClampedAndNeedsAnOutput)
{
    EXPECT_FALSE(model().setSystemVolume(0.5, true));
    putOutput(1, QStringLiteral("Speakers"), 0.5);
    platform.simulatedAudio().putDefault(1, true);
    QCoro::waitFor(model().refreshAudio());
    EXPECT_TRUE(model().setSystemVolume(1.7, false));
    EXPECT_EQ(output(1).volume, 1.0);
}

TEST_F(SoundTest, AnOutputNamingAMonitorIsItsSpeakers)
{
    addMonitor(1, QStringLiteral("DP-1"), 0xA001, QStringLiteral("Monitor A"));
    addMonitor(2, QStringLiteral("DP-2"), 0xB002, QStringLiteral("Monitor B"));
    refresh();
    putOutput(5, QStringLiteral("HDMI / DisplayPort 1"), 0.8, QStringLiteral("Monitor A"));
    putOutput(6, QStringLiteral("  monitor b "), 0.8);
    QCoro::waitFor(model().refreshAudio());
    const std::optional<DisplayRow> speakers = model().monitor(output(5));
    ASSERT_TRUE(speakers);
    EXPECT_EQ(speakers->id(), keyOf(0xA001));
    // A device with a volume of its own and no monitor behind it is no display's speakers.
    EXPECT_FALSE(model().monitor(output(6)));
    const std::vector<DisplayRow> without = model().speakersWithoutOutput();
    ASSERT_EQ(without.size(), 1u);
    EXPECT_EQ(without[0].id(), keyOf(0xB002));
}

TEST_F(SoundTest, TheMainThreadNeverWaitsOnTheSoundSystemAndTheLastDevicesStay)
{
    putOutput(1, QStringLiteral("Speakers"), 0.5);
    platform.simulatedAudio().putDefault(1, true);
    const AudioDevice speakers = output(1);

    // From here the sound system holds every request until the test lets it go, which the test can do
    // only once the model's calls have returned; a request that is never let go gives up at last.
    std::mutex mutex;
    std::condition_variable changed;
    bool letGo = false;
    bool gaveUp = false;
    platform.simulatedAudio().setBeforeRequest([&] {
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, 20s, [&] { return letGo; }))
            gaveUp = true;
    });
    putOutput(2, QStringLiteral("Headphones"), 0.3);
    model().refreshAudio();
    model().toggleMute(speakers);
    model().makeActive(speakers);
    EXPECT_TRUE(model().setSystemVolume(0.8, false));
    // Every list shown from here on has the level asked for, also one read before it was written.
    std::vector<std::optional<double>> shown;
    QObject::connect(&model(), &AppModel::outputsChanged, &model(), [&] {
        for (const AudioDevice& device : model().outputs()) {
            if (device.id == 1)
                shown.push_back(device.volume);
        }
    });
    QCoreApplication::processEvents();
    {
        std::lock_guard lock(mutex);
        EXPECT_FALSE(gaveUp) << "the main thread waited on the sound system";
        letGo = true;
    }
    changed.notify_all();
    // Until the answers came, the last reading stood, with the level asked for.
    ASSERT_EQ(model().outputs().size(), 1);
    EXPECT_EQ(model().outputs().front().volume, 0.8);

    ASSERT_TRUE(runUntil([&] { return model().outputs().size() == 2; }));
    EXPECT_EQ(platform.simulatedAudio().device(1, true)->volume, 0.8);
    platform.simulatedAudio().setBeforeRequest({});
    // The requests run in order: once this one is answered, none is left that holds the hook.
    QCoro::waitFor(model().refreshAudio());
    EXPECT_EQ(output(1).volume, 0.8);
    ASSERT_FALSE(shown.empty());
    for (const std::optional<double>& volume : shown)
        EXPECT_EQ(volume, 0.8);
}

} // namespace
} // namespace Lumivane::Testing
