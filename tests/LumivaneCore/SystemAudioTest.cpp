/*
 * Drives the audio functions against a simulated platform: tests put devices, streams and defaults
 * into it, call the code, then read the simulated state back. Listing, volume, default switching
 * and stray playback work on that state directly, while nudge is a coroutine whose pauses are
 * measured on the platform's own clock. The symbol table needs no platform at all. The watcher
 * tests stop the clock from advancing by itself, so callbacks come only when a test moves time and
 * lets queued events run.
 */
#include "LumivaneCore/SystemAudio.h"

#include "LumivaneCore/AudioRequests.h"
#include "LumivaneCore/StrayPlayback.h"
#include "LumivaneCore/SystemAudioWatcher.h"
#include "Platform/Simulated/SimulatedPlatform.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <gtest/gtest.h>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace {

// Makes an output at half volume with volume and mute both settable, so a test changes just the
// facts it is about. The transport parameter is an array of exactly five characters, four plus the
// terminator, so a literal of another length does not compile; this is why the default code is
// padded with a space.
AudioDeviceInfo output(quint32 id, const QString& name, const char (&transport)[5] = "usb ")
{
    AudioDeviceInfo device;
    device.id = id;
    device.isOutput = true;
    device.name = name;
    device.transport = fourCharCode(transport);
    device.volume = 0.5;
    device.volumeSettable = true;
    device.muted = false;
    device.muteSettable = true;
    return device;
}

// An empty application name still yields the identifier "org.example.", which the player test
// relies on to see a name fetched from elsewhere while the identifier stays.
AudioStreamInfo stream(quint32 id, quint32 device, qint32 pid, const QString& app, bool running = true)
{
    return AudioStreamInfo { id, device, pid, QStringLiteral("org.example.") + app, app, running, false };
}

QStringList names(const QList<AudioDevice>& devices)
{
    QStringList result;
    for (const AudioDevice& device : devices)
        result.append(device.name);
    return result;
}

class SystemAudioTest : public testing::Test
{
protected:
    SimulatedAudioSystem& audio() { return platform.simulatedAudio(); }

    SimulatedPlatform platform;
    const std::shared_ptr<AudioRequests> requests = std::make_shared<AudioRequests>();
};

} // namespace

TEST_F(SystemAudioTest, ListsBuiltInDevicesFirstThenByName)
{
    // The devices go in out of order. The built-in one must come first although its name sorts
    // later, and the rest compare without regard to case and with digits read as numbers, which
    // puts "airpods 2" before "AirPods 10".
    audio().putDevice(output(1, QStringLiteral("Studio Display"), "dprt"));
    audio().putDevice(output(2, QStringLiteral("MacBook Pro Speakers"), "bltn"));
    audio().putDevice(output(3, QStringLiteral("AirPods"), "blue"));
    audio().putDevice(output(4, QStringLiteral("airpods 2"), "blue"));
    audio().putDevice(output(5, QStringLiteral("AirPods 10"), "blue"));
    audio().putDefault(3, true);
    const QList<AudioDevice> devices = SystemAudio::devices(platform, true);
    EXPECT_EQ(names(devices),
        QStringList({ "MacBook Pro Speakers", "AirPods", "airpods 2", "AirPods 10", "Studio Display" }));
    EXPECT_TRUE(devices.at(1).isActive);
    EXPECT_EQ(SystemAudio::current(platform)->name, QStringLiteral("AirPods"));
}

TEST_F(SystemAudioTest, AnOutputNamesTheMonitorItPlaysTo)
{
    AudioDeviceInfo link = output(1, QStringLiteral("HDMI / DisplayPort 2 Output"), "hdmi");
    // The surrounding spaces are there to be trimmed; the expectation below has none.
    link.monitorName = QStringLiteral(" Vantage 27  ");
    audio().putDevice(link);
    audio().putDevice(output(2, QStringLiteral("USB DAC")));
    // The input copy keeps the monitor name, so the empty name expected at the end shows that it
    // is dropped for inputs rather than never having been set.
    AudioDeviceInfo input = link;
    input.id = 11;
    input.isOutput = false;
    audio().putDevice(input);

    const QList<AudioDevice> outputs = SystemAudio::devices(platform, true);
    ASSERT_EQ(outputs.size(), 2);
    EXPECT_EQ(outputs.at(0).monitorName, QStringLiteral("Vantage 27"));
    // The sound system's own volume stays a fact of the device; what it counts for is the model's call.
    EXPECT_EQ(outputs.at(0).volume, 0.5);
    EXPECT_TRUE(outputs.at(1).monitorName.isEmpty());
    const QList<AudioDevice> inputs = SystemAudio::devices(platform, false);
    ASSERT_EQ(inputs.size(), 1);
    EXPECT_TRUE(inputs.at(0).monitorName.isEmpty());
}

TEST_F(SystemAudioTest, LeavesOutDevicesThatCannotBeChosen)
{
    struct Case
    {
        const char* what;
        std::function<void(AudioDeviceInfo&)> change;
        bool listed;
        // Some transports are left out unless the device is the current default, so that the list
        // still shows what is in use. A device without streams, hidden or unfit as a default stays
        // out even then.
        bool listedWhileDefault;
    };
    const std::vector<Case> cases {
        { "plain", [](AudioDeviceInfo&) {}, true, true },
        { "no streams", [](AudioDeviceInfo& d) { d.hasStreams = false; }, false, false },
        { "hidden", [](AudioDeviceInfo& d) { d.hidden = true; }, false, false },
        { "not a default", [](AudioDeviceInfo& d) { d.canBeDefault = false; }, false, false },
        { "default unknown", [](AudioDeviceInfo& d) { d.canBeDefault.reset(); }, true, true },
        { "AirPlay", [](AudioDeviceInfo& d) { d.transport = fourCharCode("airp"); }, false, true },
        { "aggregate", [](AudioDeviceInfo& d) { d.transport = fourCharCode("grup"); }, false, true },
        { "virtual", [](AudioDeviceInfo& d) { d.transport = fourCharCode("virt"); }, false, true },
    };
    for (const Case& c : cases) {
        // A new platform for each row keeps one row's device and default from reaching the next.
        SimulatedPlatform fresh;
        AudioDeviceInfo device = output(7, QStringLiteral("Device"));
        c.change(device);
        fresh.simulatedAudio().putDevice(device);
        fresh.simulatedAudio().putDevice(output(8, QStringLiteral("Other")));
        fresh.simulatedAudio().putDefault(8, true);
        // The second device is plain and listed every time, so a size of 2 means that the device
        // under test is listed too.
        EXPECT_EQ(SystemAudio::devices(fresh, true).size() == 2, c.listed) << c.what;
        fresh.simulatedAudio().putDefault(7, true);
        EXPECT_EQ(SystemAudio::devices(fresh, true).size() == 2, c.listedWhileDefault) << c.what;
    }
}

TEST_F(SystemAudioTest, FillsMissingFactsWithDefaults)
{
    // Has no name, volume or mute facts, and its id of 0 must still count as a real id.
    AudioDeviceInfo bare;
    bare.id = 0;
    bare.isOutput = false;
    // Starts with a volume of 0.5 from the helper. Because that volume cannot be set, the listed
    // device is expected to report none.
    AudioDeviceInfo fixedVolume = output(1, QStringLiteral("Fixed"));
    fixedVolume.isOutput = false;
    fixedVolume.volumeSettable = false;
    fixedVolume.muteSettable = false;
    fixedVolume.muted = true;
    fixedVolume.alive = false;
    audio().putDevice(bare);
    audio().putDevice(fixedVolume);
    audio().putDefault(1, false);

    const QList<AudioDevice> inputs = SystemAudio::devices(platform, false);
    ASSERT_EQ(inputs.size(), 2);
    // "Fixed" sorts before the fallback name "Sound Device", so the nameless device comes second
    // although it was put in first.
    const AudioDevice& fixed = inputs.at(0);
    const AudioDevice& nameless = inputs.at(1);
    EXPECT_EQ(nameless.name, QStringLiteral("Sound Device"));
    EXPECT_EQ(nameless.id, 0u);
    EXPECT_TRUE(nameless.modelUID.isEmpty());
    EXPECT_FALSE(nameless.volume);
    EXPECT_FALSE(nameless.canMute);
    EXPECT_TRUE(nameless.isAlive);
    EXPECT_FALSE(nameless.isOutput);

    EXPECT_FALSE(fixed.volume);
    EXPECT_TRUE(fixed.muted);
    EXPECT_FALSE(fixed.canMute);
    EXPECT_FALSE(fixed.isAlive);
    EXPECT_TRUE(fixed.isActive);
    const SystemOutput asOutput(fixed);
    // The conversion turns a missing volume into 0.0, so canSetVolume is what tells a fixed output
    // from a silent one.
    EXPECT_EQ(asOutput.volume, 0.0);
    EXPECT_FALSE(asOutput.canSetVolume);
    EXPECT_TRUE(asOutput.muted);
}

TEST_F(SystemAudioTest, FindsStrayPlaybackOncePerProcess)
{
    auto device = [](quint32 id, bool active) {
        AudioDevice d;
        d.id = id;
        d.name = QStringLiteral("Out %1").arg(id);
        d.isActive = active;
        return d;
    };
    const AudioPlayer music { 10, QStringLiteral("music"), QStringLiteral("Music") };
    const AudioPlayer call { 11, QStringLiteral("call"), QStringLiteral("Call") };
    const AudioPlayer game { 12, QStringLiteral("game"), QStringLiteral("Game") };
    const QList<AudioDevice> outputs { device(1, false), device(2, true), device(3, false),
        device(4, false) };
    const QMap<quint32, QList<AudioPlayer>> players {
        { 1, { music, call } },
        { 2, { music } },
        { 3, { call, game } },
        { 4, { game } },
    };

    // Device 2 is active and plays music, so process 10 is no stray even though it also plays on
    // device 1. The call plays on 1 and 3 and is reported once, for device 1, the first in the
    // list; the game is reported for 3 and not again for 4.
    const QList<StrayPlayback> strays = StrayPlayback::find(outputs, players, std::nullopt);
    ASSERT_EQ(strays.size(), 2);
    EXPECT_EQ(strays.at(0), (StrayPlayback { call, 1, QStringLiteral("Out 1") }));
    EXPECT_EQ(strays.at(1), (StrayPlayback { game, 3, QStringLiteral("Out 3") }));
    // The identifier joins process and device, here process 11 on device 1.
    EXPECT_EQ(strays.at(0).id(), QStringLiteral("11-1"));

    // Nothing on the alert device is reported.
    const QList<StrayPlayback> withAlert = StrayPlayback::find(outputs, players, 1);
    ASSERT_EQ(withAlert.size(), 2);
    // With device 1 skipped, the call is not lost: it is found on device 3 instead.
    EXPECT_EQ(withAlert.at(0).player, call);
    EXPECT_EQ(withAlert.at(0).device, 3u);

    EXPECT_TRUE(StrayPlayback::find({}, players, std::nullopt).isEmpty());
    // Without an active output there is nowhere for playback to belong, so nothing counts as
    // stray.
    EXPECT_TRUE(StrayPlayback::find({ device(1, false), device(3, false) }, players, std::nullopt).isEmpty());
}

TEST_F(SystemAudioTest, NamesRunningPlayersPerDevice)
{
    audio().putDevice(output(1, QStringLiteral("Speakers")));
    audio().putDevice(output(2, QStringLiteral("Headphones")));
    // Stream 4 comes from this process and carries no application name, so "mpv" can only come
    // from the process list.
    platform.simulatedProcesses().putProcess(30, QStringLiteral("mpv"));
    audio().putStream(stream(1, 1, 20, QStringLiteral("Music")), true);
    // A second stream of the same process on the same device must not add a second player.
    audio().putStream(stream(2, 1, 20, QStringLiteral("Music")), true);
    audio().putStream(stream(3, 2, 21, QStringLiteral("Paused"), false), true);
    audio().putStream(stream(4, 2, 30, QString()), true);
    // This stream and the next two must yield no player: one has no process id, one has a process
    // without a name anywhere, and one belongs to the running program itself.
    audio().putStream(stream(5, 2, 0, QStringLiteral("No process")), true);
    audio().putStream(stream(6, 2, 31, QString()), true);
    audio().putStream(stream(7, 1, qint32(QCoreApplication::applicationPid()), QStringLiteral("Self")), true);

    const auto players = SystemAudio::players(platform, true);
    ASSERT_EQ(players.size(), 2);
    EXPECT_EQ(players.value(1),
        (QList<AudioPlayer> { { 20, QStringLiteral("org.example.Music"), QStringLiteral("Music") } }));
    EXPECT_EQ(players.value(2),
        (QList<AudioPlayer> { { 30, QStringLiteral("org.example."), QStringLiteral("mpv") } }));
    EXPECT_TRUE(SystemAudio::players(platform, false).isEmpty());
    EXPECT_TRUE(SystemAudio::isRunningSomewhere(platform, 2));
    // Removing these three leaves just the paused stream 3 on device 2, and a paused stream does
    // not make a device count as running.
    for (quint32 id : { 4, 5, 6 })
        audio().removeStream(id, true);
    EXPECT_FALSE(SystemAudio::isRunningSomewhere(platform, 2));
}

TEST_F(SystemAudioTest, MakingADeviceActiveTakesAlertSoundsAlongWhenTheyFollowedTheDefault)
{
    AudioDeviceInfo speakers = output(1, QStringLiteral("Speakers"));
    AudioDeviceInfo dac = output(2, QStringLiteral("DAC"));
    dac.canBeAlertDevice = true;
    AudioDeviceInfo tv = output(3, QStringLiteral("TV"));
    tv.canBeAlertDevice = false;
    for (const auto& d : { speakers, dac, tv })
        audio().putDevice(d);
    audio().putDefault(1, true);
    audio().putAlertDevice(1);

    // Default and alert device are both 1 before this call, so the alerts follow to device 2,
    // which can play them.
    EXPECT_TRUE(SystemAudio::makeActive(platform, 2, true));
    EXPECT_EQ(SystemAudio::defaultDevice(platform, true), 2u);
    EXPECT_EQ(SystemAudio::alertDevice(platform), 2u);
    // A device that cannot play alerts leaves them where they are.
    EXPECT_TRUE(SystemAudio::makeActive(platform, 3, true));
    EXPECT_EQ(SystemAudio::alertDevice(platform), 2u);
    // Alerts set apart from the default stay apart.
    EXPECT_TRUE(SystemAudio::makeActive(platform, 2, true));
    EXPECT_TRUE(SystemAudio::makeActive(platform, 1, true));
    EXPECT_EQ(SystemAudio::alertDevice(platform), 2u);

    EXPECT_FALSE(SystemAudio::makeActive(platform, 99, true));
    // From here the simulated system takes the request but keeps its old default, so the result
    // has to reflect the outcome and not merely that a request was sent.
    audio().setIgnoresDefaultChanges(true);
    EXPECT_FALSE(SystemAudio::makeActive(platform, 3, true));
}

TEST_F(SystemAudioTest, VolumeIsClampedAndAVolumeAboveZeroUnmutes)
{
    AudioDeviceInfo muted = output(1, QStringLiteral("Speakers"));
    muted.muted = true;
    AudioDeviceInfo fixed = output(2, QStringLiteral("Fixed"));
    fixed.volumeSettable = false;
    audio().putDevice(muted);
    audio().putDevice(fixed);
    audio().putDefault(1, true);

    // Setting zero leaves the mute as it was; only a level above zero lifts it, as the next call
    // shows.
    EXPECT_TRUE(SystemAudio::setVolume(platform, 0.0));
    EXPECT_EQ(audio().device(1, true)->muted, true);
    // 1.7 is cut to 1.0, and since that is above zero the device is unmuted as well.
    EXPECT_TRUE(SystemAudio::setVolume(platform, 1.7));
    EXPECT_EQ(audio().device(1, true)->volume, 1.0);
    EXPECT_EQ(audio().device(1, true)->muted, false);
    // Not a number becomes 0. It compares false with every bound, so a plain range check would let
    // it through to the device.
    EXPECT_TRUE(SystemAudio::setVolume(platform, std::nan(""), 1, true));
    EXPECT_EQ(audio().device(1, true)->volume, 0.0);

    EXPECT_FALSE(SystemAudio::setVolume(platform, 0.5, 2, true));
    // Device 1 exists only as an output, so the same id asked for as an input is not found.
    EXPECT_FALSE(SystemAudio::setVolume(platform, 0.5, 1, false));
    EXPECT_TRUE(SystemAudio::setMuted(platform, true));
    EXPECT_EQ(audio().device(1, true)->muted, true);

    // With no default output, or a device that went away, nothing is set.
    audio().putDefault(std::nullopt, true);
    EXPECT_FALSE(SystemAudio::setVolume(platform, 0.5));
    EXPECT_FALSE(SystemAudio::setMuted(platform, false));
    // The calls above fail for want of a default; this one names its device and fails because the
    // device itself is gone.
    audio().removeDevice(1, true);
    EXPECT_FALSE(SystemAudio::setMuted(platform, false, 1, true));
}

TEST_F(SystemAudioTest, AVolumeAboveFullIsNeverLoweredByAStepUp)
{
    AudioDeviceInfo loud = output(1, QStringLiteral("Speakers"));
    loud.volume = 1.5;
    audio().putDevice(loud);
    audio().putDefault(1, true);
    // The level is reported as it is, without being cut to 1.0, so a step down can start from the
    // true value.
    ASSERT_EQ(SystemAudio::current(platform)->volume, 1.5);

    // The rows run in order on one device, each starting from the level the last one left. The
    // results fit the smaller of the request and a ceiling, where the ceiling is the current level
    // or 1.0, whichever is higher. From 1.5 a request for 1.5625 stays at 1.5, while 1.4375 is
    // taken and becomes the new ceiling. Once the level is 1.0, a request for 1.0625 ends at 1.0.
    const struct
    {
        const char* name;
        double requested;
        double volume;
    } steps[] = {
        { "a step up keeps the level", 1.5625, 1.5 },
        { "a step down goes from the true level", 1.4375, 1.4375 },
        { "a step up then stops at that level", 1.6, 1.4375 },
        { "at full", 1.0, 1.0 },
        { "above full once below it", 1.0625, 1.0 },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_TRUE(SystemAudio::setVolume(platform, step.requested));
        EXPECT_EQ(audio().device(1, true)->volume, step.volume);
    }
}

TEST_F(SystemAudioTest, NudgeBringsStraysBackToTheActiveOutput)
{
    audio().putDevice(output(1, QStringLiteral("Speakers")));
    audio().putDevice(output(2, QStringLiteral("TV")));
    audio().putDefault(1, true);
    audio().putStream(stream(5, 2, 40, QStringLiteral("Video")), true);
    audio().putStream(stream(6, 2, 41, QStringLiteral("Paused"), false), true);

    // With 1 as the last argument nothing is moved, although a stray is playing on device 2; the
    // call below passes 2 and moves it.
    EXPECT_FALSE(QCoro::waitFor(SystemAudio::nudge(platform, requests, 1, 1)));
    EXPECT_EQ(audio().moveRequests(), 0);

    const auto before = platform.clock().monotonic();
    EXPECT_TRUE(QCoro::waitFor(SystemAudio::nudge(platform, requests, 1, 2)));
    // One pause of 200 ms is expected when the output is already the default and no retry is
    // needed.
    EXPECT_EQ(platform.clock().monotonic() - before, 200ms);
    // The paused stream has to move too, or it would resume on the old device.
    for (const AudioStreamInfo& s : audio().streams(true))
        EXPECT_EQ(s.device, 1u);
}

TEST_F(SystemAudioTest, ASoundEffectsProgramIsNoStrayAndStaysWhereItPlays)
{
    // The effects program records the monitor of its own sink, the default output, and plays the
    // processed sound to the speakers. Moved into its sink, it would record itself and leave the
    // speakers silent.
    AudioDeviceInfo effects = output(1, QStringLiteral("Effects"), "virt");
    audio().putDevice(effects);
    audio().putDevice(output(2, QStringLiteral("Speakers"), "bltn"));
    audio().putDefault(1, true);
    audio().putStream(stream(5, 1, 40, QStringLiteral("Music")), true);
    audio().putStream(stream(6, 2, 50, QStringLiteral("Effects")), true);
    audio().putStream(stream(7, 2, 41, QStringLiteral("Left behind")), true);
    // Process 50 both records an output and plays to one. This recording stream is what sets it
    // apart from process 41, which also plays to the speakers but is a true stray.
    AudioStreamInfo monitor = stream(8, 100, 50, QStringLiteral("Effects"));
    monitor.recordsOutput = true;
    audio().putStream(monitor, false);

    const QList<StrayPlayback> strays = StrayPlayback::find(
        SystemAudio::devices(platform, true), SystemAudio::players(platform, true), std::nullopt);
    // Music plays on the active output and the effects process is exempt, which leaves process 41
    // alone.
    ASSERT_EQ(strays.size(), 1);
    EXPECT_EQ(strays.front().player.pid, 41);

    EXPECT_TRUE(QCoro::waitFor(SystemAudio::nudge(platform, requests, 1, 2)));
    // The playback of process 50 stays on the speakers, device 2, while the others end up on
    // device 1, the effects sink.
    for (const AudioStreamInfo& s : audio().streams(true))
        EXPECT_EQ(s.device, s.pid == 50 ? 2u : 1u) << s.applicationName.toStdString();
}

TEST_F(SystemAudioTest, NudgeRetriesTheOutputAndGivesUpWhenItGoes)
{
    audio().putDevice(output(1, QStringLiteral("Speakers")));
    audio().putDevice(output(2, QStringLiteral("TV")));
    audio().putDefault(2, true);
    audio().setIgnoresDefaultChanges(true);

    // The output never becomes the default: ten attempts, each followed by a pause.
    const auto start = platform.clock().monotonic();
    EXPECT_FALSE(QCoro::waitFor(SystemAudio::nudge(platform, requests, 1, 2)));
    // Ten attempts account for ten pauses and one more pause is spent besides them, 2200 ms in
    // all.
    EXPECT_EQ(platform.clock().monotonic() - start, 11 * 200ms);
    EXPECT_EQ(audio().defaultChangeRequests(), 10);

    // The output goes away during the retries.
    int asked = 0;
    // The hook runs ahead of each request and takes the output away at the sixth, so the loss
    // falls in the middle of the work. It refers to the local counter and is cleared before the
    // last call.
    audio().setBeforeRequest([&] {
        if (++asked == 6)
            audio().removeDevice(1, true);
    });
    EXPECT_FALSE(QCoro::waitFor(SystemAudio::nudge(platform, requests, 1, 2)));
    audio().setBeforeRequest({});
    // Here the output is missing from the start, which must fail as well.
    EXPECT_FALSE(QCoro::waitFor(SystemAudio::nudge(platform, requests, 1, 2)));
}

TEST_F(SystemAudioTest, ADownSystemGivesFailureValues)
{
    audio().putDevice(output(1, QStringLiteral("Speakers")));
    audio().putDefault(1, true);
    audio().putStream(stream(5, 1, 40, QStringLiteral("Video")), true);
    // A device, a default and a running stream are in place before the system goes down, so the
    // empty and false results below come from the outage and not from a lack of data.
    audio().setOffline(true);
    EXPECT_TRUE(SystemAudio::devices(platform, true).isEmpty());
    EXPECT_FALSE(SystemAudio::current(platform));
    EXPECT_TRUE(SystemAudio::players(platform, true).isEmpty());
    EXPECT_FALSE(SystemAudio::makeActive(platform, 1, true));
    EXPECT_FALSE(SystemAudio::setVolume(platform, 0.3));
    EXPECT_FALSE(SystemAudio::isRunningSomewhere(platform, 1));
    EXPECT_FALSE(QCoro::waitFor(SystemAudio::nudge(platform, requests, 1, 2)));
}

// Walks through how a symbol is chosen. A known product id in the model text decides first,
// whatever the transport: "2013 4c" gives earbuds even over HDMI. Next come words in the name, so
// a USB device called a monitor shows a display. The transport decides what is left, with a plain
// speaker as the last resort.
TEST(AudioDeviceSymbol, FollowsNameModelAndTransport)
{
    struct Case
    {
        bool isOutput;
        const char* name;
        // Holds a hexadecimal product id followed by "4c"; case and extra spaces do not matter.
        // With another second part, an unknown id such as 1234 or one too long such as fffff, the
        // choice falls through to the name and transport.
        const char* modelUID;
        const char* transport;
        const char* symbol;
    };
    const std::vector<Case> cases {
        { false, "Built-in Microphone", "", "bltn", "mic" },
        { false, "USB Mic", "", "usb ", "mic.fill" },
        { true, "Speaker", "200e 4c", "blue", "airpodspro" },
        { true, "Speaker", " 200A  4C ", "blue", "airpods.max" },
        { true, "Speaker", "200e 4d", "blue", "headphones" },
        { true, "Speaker", "2013 4c", "hdmi", "airpods.gen3" },
        { true, "Speaker", "1234 4c", "bltn", "speaker.wave.2" },
        { true, "Speaker", "fffff 4c", "bltn", "speaker.wave.2" },
        { true, "Kim's AirPods Max", "", "blue", "airpods.max" },
        { true, "AirPods Pro", "", "blue", "airpodspro" },
        { true, "Beats Studio Buds", "", "blue", "beats.studiobuds" },
        { true, "Beats Fit Pro", "", "blue", "beats.fitpro" },
        { true, "Powerbeats Pro", "", "blue", "beats.powerbeatspro" },
        { true, "Beats Solo", "", "blue", "beats.headphones" },
        { true, "Sony WH-1000XM5", "", "usb ", "headphones" },
        { true, "Bose QuietComfort 45", "", "usb ", "headphones" },
        { true, "MacBook Pro Speakers", "", "bltn", "laptopcomputer" },
        { true, "Mac mini Speakers", "", "bltn", "macmini" },
        { true, "iMac Speakers", "", "bltn", "desktopcomputer" },
        { true, "LG Monitor", "", "usb ", "display" },
        { true, "Living Room", "", "airp", "airplayaudio" },
        { true, "Speaker", "", "blea", "headphones" },
        { true, "HDMI 2", "", "hdmi", "display" },
        { true, "Port", "", "dprt", "display" },
        { true, "Interface", "", "usb ", "hifispeaker" },
    };
    for (const Case& c : cases) {
        AudioDevice device;
        device.isOutput = c.isOutput;
        device.name = QString::fromUtf8(c.name);
        device.modelUID = QString::fromUtf8(c.modelUID);
        // The table stores plain pointers, but the function takes an array of five characters. The
        // cast holds only while every transport in the table has exactly four characters before
        // its terminator.
        device.transport = fourCharCode(*reinterpret_cast<const char(*)[5]>(c.transport));
        EXPECT_EQ(device.symbol(), QString::fromUtf8(c.symbol)) << c.name << " / " << c.modelUID;
    }
    EXPECT_EQ(AudioDevice::appleProductID(QStringLiteral("200e 4c")), 0x200E);
    // A third word spoils the match, and so does a first word that is not hexadecimal.
    EXPECT_FALSE(AudioDevice::appleProductID(QStringLiteral("200e 4c x")));
    EXPECT_FALSE(AudioDevice::appleProductID(QStringLiteral("zz 4c")));
}

class SystemAudioWatcherTest : public testing::Test
{
protected:
    // With automatic advance off, a wait inside the watcher ends only when a test moves the clock,
    // so the tests can look just before and just after a deadline.
    void SetUp() override { platform.virtualClock().setAutoAdvance(false); }

    // Lets queued notices and the tasks they start run, then moves virtual time on.
    void advance(std::chrono::milliseconds duration)
    {
        settle();
        platform.virtualClock().advance(duration);
        settle();
    }

    // One pass may handle an event that queues another, such as a notice that starts a task, so
    // several passes are made.
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    SimulatedPlatform platform;
    int calls = 0;
};

TEST_F(SystemAudioWatcherTest, ABurstOfValueChangesGivesOneCallback)
{
    SystemAudioWatcher watcher(platform, [&] { ++calls; });
    // Ten changes 7 ms apart take the clock to 70 ms without a callback, and 10 ms more bring it.
    // The wait therefore runs from the first change; if each change restarted it, steady changes
    // could hold the callback off for as long as they lasted.
    for (int i = 0; i < 10; ++i) {
        platform.simulatedAudio().announce(AudioChange::Value);
        advance(7ms);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(watcher.isPending());
    advance(10ms);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(watcher.isPending());
    // A change of value gets no second look, unlike a change in the device list.
    advance(1s);
    EXPECT_EQ(calls, 1);
}

TEST_F(SystemAudioWatcherTest, AListChangeIsLookedAtAgainOnceDevicesSettle)
{
    SystemAudioWatcher watcher(platform, [&] { ++calls; });
    platform.simulatedAudio().putDevice(output(1, QStringLiteral("Speakers")));
    // The first callback is due at exactly 80 ms, hence one step of 79 and one of 1. The second
    // follows 400 ms after the first, at 480 ms, tested the same way with 399 and 1.
    advance(79ms);
    EXPECT_EQ(calls, 0);
    advance(1ms);
    EXPECT_EQ(calls, 1);
    advance(399ms);
    EXPECT_EQ(calls, 1);
    advance(1ms);
    EXPECT_EQ(calls, 2);
    advance(1s);
    EXPECT_EQ(calls, 2);
}

TEST_F(SystemAudioWatcherTest, NothingArrivesOnceTheWatcherIsGone)
{
    auto watcher = std::make_unique<SystemAudioWatcher>(platform, [&] { ++calls; });
    platform.simulatedAudio().putDevice(output(1, QStringLiteral("Speakers")));
    // Lets the notice reach the watcher, so that a callback is already waiting when the watcher is
    // destroyed.
    settle();
    watcher.reset();
    platform.simulatedAudio().putDevice(output(2, QStringLiteral("TV")));
    // Two seconds pass well beyond both the 80 ms and the 480 ms callback, so neither the waiting
    // one nor one from the later change can slip by unseen.
    advance(2s);
    EXPECT_EQ(calls, 0);
}
