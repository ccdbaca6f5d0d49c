/*
 * Checks the PulseAudio code on two levels: tables for the functions that read properties, sort
 * events and work out reconnect waits, and live tests in which a PulseAudioSystem talks to a
 * private server or to a socket that never answers. The live tests make a change through the
 * client and read it back from its lists, its defaults or its notices to subscribers. Notices
 * arrive later than the call that caused them, so they are counted in atomics and polled for.
 * PULSE_COOKIE is shared by the whole process and has to be set before a client is made.
 */
#include "Platform/Linux/PulseAudioSystem.h"

#include "Platform/Linux/PulseEvents.h"
#include "Platform/Linux/PulseProperties.h"
#include "Platform/Linux/PulseReconnect.h"
#include "common/PrivatePulseServer.h"
#include "common/SilentSocket.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace {

// Two hardware-like sinks (one with a name full of quotes and shell text), one plain null sink, which
// the server marks as abstract, and one source. Every sink brings a monitor source.
const QString devices = QStringLiteral(
    "load-module module-null-sink sink_name=speakers sink_properties=\"device.description='Built-in "
    "\\\"Speakers\\\" $(touch pwned) ünï' device.class=sound device.bus=pci\"\n"
    "load-module module-null-sink sink_name=dac sink_properties=\"device.description='USB DAC' "
    "device.class=sound device.bus=usb device.vendor.id=1234 device.product.id=abcd\"\n"
    "load-module module-null-sink sink_name=spare\n"
    "load-module module-null-source source_name=mic description=Microphone\n");

// Waits for a state; the bound only guards against a hang, as a loaded machine can be slow to answer.
bool eventually(const std::function<bool()>& check)
{
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        if (check())
            return true;
        // Lets Qt events and timers of this thread run between checks, which sleeping alone would
        // hold up.
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return check();
}

// The default limit of a minute also applies to tests that ask for a first wait of ten minutes. By
// the rule in the reconnect table below, a limit under the first wait leaves that wait as it is,
// so those clients still wait ten minutes.
PulseAudioSystem::Options clientOptions(const QString& server, std::chrono::milliseconds timeout,
    std::chrono::milliseconds reconnectDelay, std::chrono::milliseconds reconnectDelayLimit = 1min)
{
    PulseAudioSystem::Options options;
    options.server = server;
    options.timeout = timeout;
    options.reconnectDelay = reconnectDelay;
    options.reconnectDelayLimit = reconnectDelayLimit;
    return options;
}

// Finds the first device whose name starts with the prefix and passes over devices without a name.
// It returns a copy, so callers may hand in a temporary list and keep the result.
std::optional<AudioDeviceInfo> named(const std::vector<AudioDeviceInfo>& list, const QString& prefix)
{
    for (const AudioDeviceInfo& device : list) {
        if (device.name && device.name->startsWith(prefix))
            return device;
    }
    return std::nullopt;
}

// Gives each test a fresh server with the devices above and a client connected to its address, so
// volumes and defaults set in one test do not reach the next.
class PulseAudioSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here ends SetUp before the client is made and keeps the test body from running,
        // so no test meets a null client.
        if (!PrivatePulseServer::installed())
            GTEST_SKIP() << "pulseaudio is not installed";
        // The client in this process keeps its key file with the server, not in the user's home.
        qputenv("PULSE_COOKIE", server.cookie().toUtf8());
        ASSERT_TRUE(server.start());
        // The bound only guards against a hang: a loaded machine can take seconds to answer. The tests of
        // a server that stops answering make their own impatient client.
        audio = std::make_unique<PulseAudioSystem>(clientOptions(server.address(), 60s, 100ms));
    }

    // Runs after a skipped or failed SetUp as well, so the variable does not stay behind for later
    // tests in the same process.
    void TearDown() override { qunsetenv("PULSE_COOKIE"); }

    // A missing device is recorded as a failure but does not stop the test. The 0 returned then is
    // no marker for "none", since PulseAudio counts its ids from 0.
    quint32 idOf(const QString& prefix)
    {
        const auto device = named(audio->devices(true), prefix);
        EXPECT_TRUE(device.has_value()) << prefix.toStdString();
        return device ? device->id : 0;
    }

    // Declared before the client, and so destroyed after it: the client goes while its server is
    // still there.
    PrivatePulseServer server { devices };
    std::unique_ptr<PulseAudioSystem> audio;
};

} // namespace

// Card and device count only as a pair, and both must be numbers of at least 0; otherwise there is
// no output at all. The alsa.* keys win over the api.alsa.* ones: in the "both" case card 2 is
// taken over card 1, which gives card 2, device 8.
TEST(PulsePropertiesTest, TellsTheAlsaDeviceASinkPlaysThrough)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, const char*>> properties;
        std::optional<AlsaMonitorNames::Output> output;
    };
    const std::vector<Case> cases {
        { "PulseAudio's", { { "alsa.card", "0" }, { "alsa.device", "3" } },
            AlsaMonitorNames::Output { 0, 3, false } },
        { "PipeWire's", { { "api.alsa.pcm.card", "1" }, { "api.alsa.pcm.device", "7" } },
            AlsaMonitorNames::Output { 1, 7, false } },
        { "both", { { "alsa.card", "2" }, { "alsa.device", "8" }, { "api.alsa.pcm.card", "1" } },
            AlsaMonitorNames::Output { 2, 8, false } },
        { "a card without a device", { { "alsa.card", "0" } }, std::nullopt },
        { "a device without a card", { { "alsa.device", "3" } }, std::nullopt },
        { "not numbers", { { "alsa.card", "PCH" }, { "alsa.device", "3" } }, std::nullopt },
        { "a negative card", { { "alsa.card", "-1" }, { "alsa.device", "3" } }, std::nullopt },
        { "no hardware", { { "device.class", "abstract" } }, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list belongs to the test and is freed in each round. The check in between is an
        // EXPECT, so a mismatch does not return early and leak it.
        pa_proplist* properties = pa_proplist_new();
        for (const auto& [key, value] : c.properties)
            pa_proplist_sets(properties, key, value);
        EXPECT_EQ(pulseAlsaOutput(properties), c.output);
        pa_proplist_free(properties);
    }
    // A missing property list is allowed and reads as no output.
    EXPECT_EQ(pulseAlsaOutput(nullptr), std::nullopt);
}

TEST_F(PulseAudioSystemTest, ListsSinksAsOutputsAndSourcesWithoutMonitorsAsInputs)
{
    const auto outputs = audio->devices(true);
    ASSERT_EQ(outputs.size(), 3u);
    const auto speakers = named(outputs, QStringLiteral("Built-in"));
    ASSERT_TRUE(speakers);
    EXPECT_EQ(*speakers->name, QStringLiteral("Built-in \"Speakers\" $(touch pwned) ünï"));
    // The transport follows from the properties the sinks were loaded with: the pci bus reads as
    // built in, the usb bus as USB, and the abstract sink as virtual.
    EXPECT_EQ(speakers->transport, fourCharCode("bltn"));
    EXPECT_TRUE(speakers->isOutput);
    EXPECT_EQ(speakers->volume, 1.0);
    EXPECT_TRUE(speakers->volumeSettable);
    EXPECT_EQ(speakers->muted, false);
    EXPECT_EQ(speakers->running, false);
    // Only an HDMI or DisplayPort sink plays to a monitor.
    EXPECT_FALSE(speakers->monitorName);

    const auto dac = named(outputs, QStringLiteral("USB DAC"));
    ASSERT_TRUE(dac);
    // The codes are four characters long, hence the space at the end.
    EXPECT_EQ(dac->transport, fourCharCode("usb "));
    EXPECT_EQ(dac->modelUID, QStringLiteral("1234:abcd"));
    // This sink was loaded without a description, so it is found by the one the server gives it.
    const auto spare = named(outputs, QStringLiteral("Null Output"));
    ASSERT_TRUE(spare);
    EXPECT_EQ(spare->transport, fourCharCode("virt"));

    const auto inputs = audio->devices(false);
    // The server has four sources here: the microphone and one monitor for each of the three
    // sinks. Only the microphone may be listed.
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs.front().name, QStringLiteral("Microphone"));
    EXPECT_FALSE(inputs.front().isOutput);
}

TEST_F(PulseAudioSystemTest, SwitchesTheDefaultAndSetsVolumeAndMute)
{
    const quint32 dac = idOf(QStringLiteral("USB DAC"));
    ASSERT_TRUE(audio->setDefaultDevice(dac, true));
    EXPECT_EQ(audio->defaultDevice(true), dac);

    ASSERT_TRUE(audio->setVolume(dac, true, 0.25));
    ASSERT_TRUE(audio->setMuted(dac, true, true));
    const auto after = named(audio->devices(true), QStringLiteral("USB DAC"));
    ASSERT_TRUE(after && after->volume);
    // PulseAudio stores volumes as whole steps, so a fraction comes back close to what was set but
    // not always equal to it.
    EXPECT_NEAR(*after->volume, 0.25, 0.001);
    EXPECT_EQ(after->muted, true);

    const quint32 mic = audio->devices(false).front().id;
    ASSERT_TRUE(audio->setDefaultDevice(mic, false));
    EXPECT_EQ(audio->defaultDevice(false), mic);
    EXPECT_TRUE(audio->setVolume(mic, false, 0.5));

    // Requests for devices that are not there fail without touching the others.
    EXPECT_FALSE(audio->setDefaultDevice(4242, true));
    EXPECT_FALSE(audio->setVolume(4242, true, 0.5));
    EXPECT_FALSE(audio->setMuted(4242, false, true));
    // The default is still the one set at the top, although the input default and the failed
    // requests came in between.
    EXPECT_EQ(audio->defaultDevice(true), dac);
    EXPECT_FALSE(audio->alertDevice());
}

TEST_F(PulseAudioSystemTest, SeesAPlayerAndMovesItsStream)
{
    const quint32 speakers = idOf(QStringLiteral("Built-in"));
    const quint32 dac = idOf(QStringLiteral("USB DAC"));
    // The player reads endless silence from /dev/zero, so its stream lasts until the player is
    // stopped. It names the sink by sink_name, while the lookups above go by description.
    QProcess* player = server.startClient(QStringLiteral("pacat"),
        { QStringLiteral("--playback"), QStringLiteral("--raw"), QStringLiteral("--device=speakers"),
            QStringLiteral("/dev/zero") });
    ASSERT_NE(player, nullptr);

    std::vector<AudioStreamInfo> streams;
    // A started player is not yet a connected one, so its stream may take a while to appear.
    ASSERT_TRUE(eventually([&] {
        streams = audio->streams(true);
        return streams.size() == 1;
    }));
    const AudioStreamInfo stream = streams.front();
    EXPECT_EQ(stream.device, speakers);
    EXPECT_EQ(stream.pid, qint32(player->processId()));
    EXPECT_FALSE(stream.applicationName.isEmpty());
    EXPECT_TRUE(
        eventually([&] { return named(audio->devices(true), QStringLiteral("Built-in"))->running == true; }));

    ASSERT_TRUE(audio->moveStream(stream.id, dac, true));
    // Moving keeps the stream: there is still exactly one, now on the other device.
    ASSERT_EQ(audio->streams(true).size(), 1u);
    EXPECT_EQ(audio->streams(true).front().device, dac);

    // A stream or a device that is not there cannot be moved.
    EXPECT_FALSE(audio->moveStream(stream.id, 4242, true));
    EXPECT_FALSE(audio->moveStream(4242, speakers, true));
    // Playback streams do not show up among the recording ones.
    EXPECT_TRUE(audio->streams(false).empty());
}

TEST_F(PulseAudioSystemTest, TellsARecordingOfAnOutputFromOneOfAnInput)
{
    // A sink's monitor source carries what the sink plays, so recording from it means recording an
    // output.
    QProcess* monitor = server.startClient(QStringLiteral("pacat"),
        { QStringLiteral("--record"), QStringLiteral("--raw"), QStringLiteral("--device=speakers.monitor"),
            QStringLiteral("/dev/null") });
    QProcess* microphone = server.startClient(QStringLiteral("pacat"),
        { QStringLiteral("--record"), QStringLiteral("--raw"), QStringLiteral("--device=mic"),
            QStringLiteral("/dev/null") });
    ASSERT_NE(monitor, nullptr);
    ASSERT_NE(microphone, nullptr);

    std::vector<AudioStreamInfo> streams;
    ASSERT_TRUE(eventually([&] {
        streams = audio->streams(false);
        return streams.size() == 2;
    }));
    for (const AudioStreamInfo& stream : streams) {
        // One comparison covers both streams: the flag must be true for the process that records
        // the monitor and false for the one on the microphone.
        EXPECT_EQ(stream.recordsOutput, stream.pid == qint32(monitor->processId()))
            << "stream of process " << stream.pid;
    }
}

TEST_F(PulseAudioSystemTest, TellsSubscribersOfListAndValueChanges)
{
    std::atomic<int> lists = 0;
    std::atomic<int> values = 0;
    auto subscription
        = audio->subscribe([&](AudioChange change) { ++(change == AudioChange::List ? lists : values); });

    const quint32 dac = idOf(QStringLiteral("USB DAC"));
    ASSERT_TRUE(audio->setVolume(dac, true, 0.4));
    // One change may bring several notices, so the test asks for at least one and not for an exact
    // count.
    EXPECT_TRUE(eventually([&] { return values > 0; }));
    // The default belongs to the server, not to a device, and a change of the server counts as a
    // list change, as the event table below also has it.
    ASSERT_TRUE(audio->setDefaultDevice(dac, true));
    EXPECT_TRUE(eventually([&] { return lists > 0; }));

    subscription.reset();
    // Read only after the subscription is gone. Read earlier, a late notice of the first volume
    // change could still raise the count and look like a call after the reset.
    const int valuesBefore = values;
    ASSERT_TRUE(audio->setVolume(dac, true, 0.6));
    // A request answered after the change means the change's notice has been sent by then.
    audio->devices(true);
    EXPECT_EQ(values, valuesBefore);
}

TEST_F(PulseAudioSystemTest, AListenerDroppedByAnotherIsNotCalledAgain)
{
    // The second subscriber goes with its owner while the first one's callback runs; a notice under
    // way must not reach it after that.
    const quint32 dac = idOf(QStringLiteral("USB DAC"));
    std::atomic<bool> dropped = false;
    std::atomic<bool> calledAfterDrop = false;
    // Declared ahead of the first subscription because that one's callback refers to it. It is
    // filled in afterwards, so the callback can be set up before there is anything to drop.
    std::unique_ptr<AudioSubscription> second;
    auto first = audio->subscribe([&](AudioChange) {
        // A single volume change can bring more than one notice; exchange() lets only the first of
        // them drop the other subscriber. The reset runs inside a callback, so unsubscribing there
        // must neither deadlock nor upset the round of calls in progress.
        if (!dropped.exchange(true))
            second.reset();
    });
    second = audio->subscribe([&](AudioChange) {
        if (dropped)
            calledAfterDrop = true;
    });

    ASSERT_TRUE(audio->setVolume(dac, true, 0.4));
    EXPECT_TRUE(eventually([&] { return dropped.load(); }));
    // Waits for one more answer from the server, so a notice already on its way has been delivered
    // before the flag is read.
    audio->devices(true);
    EXPECT_FALSE(calledAfterDrop);
    first.reset();
}

TEST_F(PulseAudioSystemTest, AVolumeAboveFullReadsAsItIs)
{
    const quint32 dac = idOf(QStringLiteral("USB DAC"));
    ASSERT_TRUE(audio->setVolume(dac, true, 1.5));
    const auto after = named(audio->devices(true), QStringLiteral("USB DAC"));
    ASSERT_TRUE(after && after->volume);
    // A volume held to the range up to 1.0, on setting or on reading, would come back as 1.0 here.
    EXPECT_NEAR(*after->volume, 1.5, 0.001);
}

TEST(PulseEvents, PortAvailabilityOnCardsIsWatched)
{
    // The server sends only the events named in the mask. Without the card bit, the card rows
    // below would sort events that never arrive.
    EXPECT_TRUE(pulseSubscriptionMask() & PA_SUBSCRIPTION_MASK_CARD);
    // Something that appears or goes changes the lists, while a change to an existing card or sink
    // changes only values. The server row is the exception: its change counts as a list change.
    const struct
    {
        int facility;
        int kind;
        AudioChange change;
    } cases[] = {
        { PA_SUBSCRIPTION_EVENT_CARD, PA_SUBSCRIPTION_EVENT_CHANGE, AudioChange::Value },
        { PA_SUBSCRIPTION_EVENT_CARD, PA_SUBSCRIPTION_EVENT_NEW, AudioChange::List },
        { PA_SUBSCRIPTION_EVENT_CARD, PA_SUBSCRIPTION_EVENT_REMOVE, AudioChange::List },
        { PA_SUBSCRIPTION_EVENT_SINK, PA_SUBSCRIPTION_EVENT_CHANGE, AudioChange::Value },
        { PA_SUBSCRIPTION_EVENT_SINK_INPUT, PA_SUBSCRIPTION_EVENT_NEW, AudioChange::List },
        { PA_SUBSCRIPTION_EVENT_SERVER, PA_SUBSCRIPTION_EVENT_CHANGE, AudioChange::List },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "facility " << c.facility << ", kind " << c.kind);
        // PulseAudio packs the facility and the kind into one number, so joining them with "or"
        // gives the value a real event would carry.
        EXPECT_EQ(pulseChangeOf(pa_subscription_event_type_t(c.facility | c.kind)), c.change);
    }
}

TEST_F(PulseAudioSystemTest, AServerThatDiesGivesFailureValuesAndIsReachedAgainWhenBack)
{
    std::atomic<int> lists = 0;
    auto subscription = audio->subscribe([&](AudioChange change) {
        if (change == AudioChange::List)
            ++lists;
    });
    const quint32 dac = idOf(QStringLiteral("USB DAC"));

    server.kill();
    // Losing the server is itself told as a list change, so a subscriber knows to ask again and
    // finds the lists empty.
    EXPECT_TRUE(eventually([&] { return lists > 0; }));
    EXPECT_TRUE(audio->devices(true).empty());
    EXPECT_FALSE(audio->defaultDevice(true));
    EXPECT_FALSE(audio->setDefaultDevice(dac, true));
    EXPECT_FALSE(audio->setVolume(dac, true, 0.5));
    EXPECT_FALSE(audio->moveStream(0, dac, true));
    EXPECT_TRUE(audio->streams(true).empty());

    // Taken after the loss was told, so only a further notice, the one for the server's return,
    // can satisfy the wait below.
    const int listsWhileDown = lists;
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(eventually([&] { return lists > listsWhileDown; }));
    // The same client works again. It was given the address once, so the server has to come back
    // at that address.
    EXPECT_EQ(audio->devices(true).size(), 3u);
}

TEST_F(PulseAudioSystemTest, AServerThatStopsAnsweringTimesOut)
{
    // A second client beside the fixture's own, whose 60-second bound would make each unanswered
    // request last a minute.
    PulseAudioSystem impatient(clientOptions(server.address(), 200ms, 100ms));
    // On a loaded machine even a server that answers can miss the short bound once; it is asked again.
    ASSERT_TRUE(eventually([&] { return impatient.devices(true).size() == 3u; }));
    server.pause();
    // A paused server keeps its connections open, so no error ends the request; only the 200 ms
    // bound does.
    EXPECT_TRUE(impatient.devices(true).empty());
    EXPECT_FALSE(impatient.setMuted(0, true, true));
    server.resume();
    // Polled, because the client may have to connect anew after requests that timed out.
    EXPECT_TRUE(eventually([&] { return impatient.devices(true).size() == 3u; }));
}

TEST(PulseAudioSystem, WithoutAServerEveryRequestFails)
{
    QTemporaryDir empty;
    qputenv("PULSE_COOKIE", empty.filePath("cookie").toUtf8());
    PulseAudioSystem audio(clientOptions(QStringLiteral("unix:") + empty.filePath("none"), 1s, 1s));
    EXPECT_TRUE(audio.devices(true).empty());
    EXPECT_FALSE(audio.defaultDevice(false));
    EXPECT_FALSE(audio.setDefaultDevice(0, true));
    EXPECT_TRUE(audio.streams(true).empty());
    auto subscription = audio.subscribe([](AudioChange) {});
    // Subscribing succeeds without a server, so that the subscriber can be told when one appears
    // later.
    EXPECT_NE(subscription, nullptr);
}

TEST(PulseReconnect, TheWaitDoublesWithEachRetryThatFindsNoServerUpToTheLimit)
{
    // Doubling this many times would overflow any duration, so the calculation has to stop at the
    // limit, even when the limit is the largest duration there is.
    constexpr int many = std::numeric_limits<int>::max();
    // The wait is the first one doubled once per failed retry and cut at the limit: from 1 s, five
    // retries give 32 s, and a sixth would give 64 s but is held to 60 s. Likewise 300 ms after
    // two retries would be 1200 ms and becomes 1 s. A negative count is taken as no retries, and a
    // negative first wait as zero.
    const struct
    {
        std::chrono::milliseconds first;
        std::chrono::milliseconds limit;
        int failedRetries;
        std::chrono::milliseconds wait;
    } cases[] = {
        { 1s, 60s, 0, 1s },
        { 1s, 60s, 1, 2s },
        { 1s, 60s, 2, 4s },
        { 1s, 60s, 5, 32s },
        { 1s, 60s, 6, 60s },
        { 1s, 60s, 7, 60s },
        { 1s, 60s, many, 60s },
        { 1s, 60s, -1, 1s },
        { 300ms, 1s, 2, 1s },
        // A limit below the first wait keeps the first.
        { 1s, 0ms, 5, 1s },
        { 0ms, 60s, 5, 0ms },
        { -5ms, 60s, 5, 0ms },
        { 1ms, std::chrono::milliseconds::max(), many, std::chrono::milliseconds::max() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first.count() << " ms up to " << c.limit.count() << " ms, "
                                        << c.failedRetries << " retries");
        EXPECT_EQ(pulseReconnectDelay(c.first, c.limit, c.failedRetries), c.wait);
    }
}

namespace {

// Unlike the fixture above, this one neither starts the server nor makes a client. The tests first
// put a silent socket at the server's address and start the server when they need it.
class PulseReconnectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!PrivatePulseServer::installed())
            GTEST_SKIP() << "pulseaudio is not installed";
        qputenv("PULSE_COOKIE", server.cookie().toUtf8());
    }

    void TearDown() override { qunsetenv("PULSE_COOKIE"); }

    // The server's address without its "unix:" prefix is the plain path a silent socket can listen
    // on.
    QString socketPath() const { return server.address().mid(QStringLiteral("unix:").size()); }

    PrivatePulseServer server { devices };
};

} // namespace

TEST_F(PulseReconnectTest, TriesGrowApartWhileNoServerAnswersAndOneThatStartsLaterIsFound)
{
    PulseAudioSystem audio(clientOptions(server.address(), 60s, 10ms, 160ms));
    auto nobody = std::make_unique<SilentSocket>(socketPath(), true, SilentSocket::Taken::hungUp);
    ASSERT_TRUE(nobody->listening());
    std::atomic<int> lists = 0;
    auto subscription = audio.subscribe([&](AudioChange change) {
        if (change == AudioChange::List)
            ++lists;
    });

    // Only the least time between tries is certain: a loaded machine makes them later, never sooner.
    const std::chrono::milliseconds waits[] = { 10ms, 20ms, 40ms, 80ms, 160ms, 160ms, 160ms };
    // Seven waits lie between eight tries, so there must be more tries than waits.
    ASSERT_TRUE(eventually([&] { return nobody->tries().size() > std::size(waits); }));
    const auto tries = nobody->tries();
    for (std::size_t i = 0; i < std::size(waits); ++i) {
        // The client's timer counts in whole milliseconds.
        const auto apart = std::chrono::duration_cast<std::chrono::microseconds>(tries[i + 1] - tries[i]);
        // Try 1 and try 2 must be at least 9 ms apart: a wait of 10 ms less one for the timer's
        // rounding. From the fifth wait on, the limit of 160 ms holds the gap steady.
        EXPECT_GE(apart, waits[i] - 1ms) << "between try " << i + 1 << " and " << i + 2;
    }

    // The silent socket has to leave the path before the server can listen there.
    nobody.reset();
    const int listsBefore = lists;
    ASSERT_TRUE(server.start());
    // Told without asking: the client's own tries found the server.
    EXPECT_TRUE(eventually([&] { return lists > listsBefore; }));
    EXPECT_EQ(audio.devices(true).size(), 3u);
}

TEST_F(PulseReconnectTest, AfterAWorkingConnectionTheTriesStartShortAgain)
{
    // The first wait is short so that ten tries pass quickly, and the limit is far away so that it
    // never hides the doubling.
    PulseAudioSystem audio(clientOptions(server.address(), 60s, 2ms, 10min));
    auto nobody = std::make_unique<SilentSocket>(socketPath(), true, SilentSocket::Taken::hungUp);
    ASSERT_TRUE(nobody->listening());
    std::atomic<int> lists = 0;
    auto subscription = audio.subscribe([&](AudioChange change) {
        if (change == AudioChange::List)
            ++lists;
    });
    // Ten tries bring the wait to about a second.
    ASSERT_TRUE(eventually([&] { return nobody->tries().size() >= 10; }));
    nobody.reset();
    const int listsBefore = lists;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(eventually([&] { return lists > listsBefore; }));

    // The server goes; its address answers no one. Seven tries take a fraction of a second when the
    // waits start over, and minutes when they go on from a second.
    nobody = std::make_unique<SilentSocket>(socketPath(), true, SilentSocket::Taken::hungUp);
    ASSERT_TRUE(nobody->listening());
    // Killed only once the silent socket has the address, so the first try after the loss is
    // counted too.
    server.kill();
    // Starting over, the six waits between seven tries are 2, 4, 8, 16, 32 and 64 ms, 126 ms in
    // all. Going on from 1024 ms they would add up to over 64 seconds, more than eventually()
    // allows.
    EXPECT_TRUE(eventually([&] { return nobody->tries().size() >= 7; }))
        << nobody->tries().size() << " tries since the server went";
}

namespace {

// The requests of one opening of the panel, and a subscriber's first connection.
void askAsAPanelDoes(PulseAudioSystem& audio)
{
    EXPECT_TRUE(audio.devices(true).empty());
    EXPECT_TRUE(audio.devices(false).empty());
    EXPECT_FALSE(audio.defaultDevice(true));
    EXPECT_TRUE(audio.streams(true).empty());
    // The subscription is dropped at the end of the line; what matters is that asking for it may
    // set off a try to connect.
    EXPECT_NE(audio.subscribe([](AudioChange) {}), nullptr);
}

TEST(PulseAudioBackOff, RequestsTryTheServerOnlyWhenTheBackOffAllows)
{
    QTemporaryDir folder;
    qputenv("PULSE_COOKIE", folder.filePath("cookie").toUtf8());
    SilentSocket nobody(folder.filePath("native"), true, SilentSocket::Taken::hungUp);
    ASSERT_TRUE(nobody.listening());
    // Ten minutes is far longer than the test runs, so a second try can only come from a request
    // that ignores the wait.
    PulseAudioSystem audio(clientOptions(QStringLiteral("unix:") + folder.filePath("native"), 60s, 10min));
    askAsAPanelDoes(audio);
    askAsAPanelDoes(audio);
    // Two rounds of five calls lead to one try: the first call makes it, and the others fail
    // without touching the socket.
    EXPECT_EQ(nobody.tries().size(), 1u) << "every request and the subscribers tried the server";
    qunsetenv("PULSE_COOKIE");
}

TEST(PulseAudioBackOff, AServerThatTakesTheConnectionAndNeverAnswersCountsAsNone)
{
    QTemporaryDir folder;
    qputenv("PULSE_COOKIE", folder.filePath("cookie").toUtf8());
    SilentSocket silent(folder.filePath("native"));
    ASSERT_TRUE(silent.listening());
    // The short timeout ends the attempt that is taken but never answered. From then on the
    // ten-minute wait applies, as it does after a refused connection.
    PulseAudioSystem audio(clientOptions(QStringLiteral("unix:") + folder.filePath("native"), 100ms, 10min));
    askAsAPanelDoes(audio);
    askAsAPanelDoes(audio);
    // A connection that was merely accepted must not count as a success; if it did, later calls
    // would connect again and raise this number.
    EXPECT_EQ(silent.accepted(), 1);
    // The attempt that got no answer was given up, not kept waiting for one.
    EXPECT_TRUE(eventually([&] { return silent.closedByClient() == 1; }));
    qunsetenv("PULSE_COOKIE");
}

} // namespace
