/*
 * Drives a DisplayController against a simulated monitor, panel, gamma tables and clock, and
 * checks both what it returns and which requests reach the bus. A typical test makes a controller,
 * awaits refreshCapability so that the state is known, clears the monitor's log and then looks at
 * the traffic of the calls under test. Levels can come from the monitor, from what the controller
 * believes after earlier reads and writes, or from the software dimming factor, and the tests fix
 * which applies in which state. Coroutines are run to their end with QCoro::waitFor, or left
 * suspended to test reconnects and destruction.
 */
#include "DisplayEngine/DisplayController.h"

#include "DisplayEngine/AVServiceTransport.h"
#include "DisplayEngine/BuiltInDisplay.h"
#include "DisplayEngine/DDCSession.h"
#include "DisplayEngine/GammaState.h"
#include "DisplayEngine/Probe.h"
#include "Platform/Simulated/SimulatedMonitor.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "common/MonitorRequests.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <cmath>
#include <gtest/gtest.h>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace Lumivane {

// Keeps the two kinds apart in failure output: an empty list prints as listed { } and is a
// different result from unread. It sits in Lumivane because GoogleTest looks in the argument's
// namespace.
void PrintTo(const DisplayController::ListedInputs& inputs, std::ostream* out)
{
    if (inputs.kind == DisplayController::ListedInputs::Kind::unread) {
        *out << "unread";
        return;
    }
    *out << "listed {";
    for (const std::uint16_t code : inputs.codes)
        *out << " " << code;
    *out << " }";
}

} // namespace Lumivane

namespace {

using Fault = SimulatedMonitor::Fault;
using State = Capability::State;

// The identities lead down different roads: dell to DDC/CI, panel to the system service,
// appleExternal to either one depending on whether the service can set it, and streamed to a
// display that refuses even software dimming.
const DisplayIdentity dell { 0x10AC, 0xD0C4, 0x4C4A3032, QStringLiteral("DELL P2419H"), false, 0 };
const DisplayIdentity panel { 0x09E5, 0x0771, 0, QStringLiteral("Built-in Display"), true, 0 };
const DisplayIdentity appleExternal { 0x0610, 0xAE31, 0, QStringLiteral("Studio Display"), false, 0 };
const DisplayIdentity streamed { 0x12345, 0x20000, 0, QStringLiteral("External Display"), false, 0 };

using Request = Testing::MonitorRequest;

// A set request as the monitor's log is decoded, with opcode 0x03. The source defaults to 0x51;
// the switch through InputCommand::lg is sent from 0x50 and has to name it.
Request set(std::uint8_t code, std::uint16_t value, std::uint8_t source = 0x51)
{
    return { source, 0x03, code, value };
}

// Members are built in the order declared at the end of the class: the platform first, since
// builtIn takes its backlight and the monitor its clock. Destruction runs the other way.
// Controllers are locals of a test body, so they are gone before the fixture is.
class DisplayControllerTest : public testing::Test
{
protected:
    DisplayControllerTest()
        : builtIn(platform.backlight())
        , monitor(std::make_shared<SimulatedMonitor>(
              platform.clock(), QStringLiteral("/sys/class/drm/card0-DP-1")))
    {
        // GammaState is shared by the whole process, so each fixture points it at its own tables
        // before a controller dims anything.
        GammaState::bindShared(platform.gammaTables());
        platform.simulatedGammaTables().addDisplay(display, {});
        platform.simulatedGammaTables().addDisplay(panelDisplay, {});
        platform.simulatedBacklight().addPanel(panelDisplay, 0.7f);
        // The entry carries the monitor's id, the same one that link() gives its transport.
        platform.simulatedDisplayList().addDisplay({ display, 0, false, monitor->id(), {}, std::nullopt });
        // As long as the default replyDelay of DDC waits.
        monitor->setMinimumReplyDelay(90ms);
    }

    ~DisplayControllerTest() override
    {
        // Must run while the simulated tables still exist. Events left in the queue are then
        // delivered before the members go.
        SoftwareDimmer::resetAll();
        QCoreApplication::processEvents();
    }

    // Each call makes a new transport, but with the same id, route and monitor, so reconnecting to
    // it counts as staying on the same link.
    std::shared_ptr<DisplayTransport> link() const
    {
        return std::make_shared<AVServiceTransport>(monitor->id(), DDCRoute::direct, monitor);
    }

    // A null transport stands for a display without a DDC/CI link. With an empty isAsleep the
    // controller takes the sleep state from the display list.
    std::unique_ptr<DisplayController> make(const DisplayIdentity& identity, std::uint32_t cgID,
        std::shared_ptr<DisplayTransport> transport, DisplayController::AsleepTest isAsleep = {})
    {
        return std::make_unique<DisplayController>(identity, cgID, std::move(transport),
            DisplayController::Facilities {
                platform.clock(), platform.avServices(), platform.displayList(), builtIn },
            std::move(isAsleep));
    }

    std::unique_ptr<DisplayController> monitorController() { return make(dell, display, link()); }

    // Returns the requests since the last clearing and empties the log, so two calls in a row do
    // not see the same request. A call whose result is dropped just clears the log.
    std::vector<Request> traffic()
    {
        std::vector<Request> seen = Testing::monitorRequests(monitor->log());
        monitor->clearLog();
        return seen;
    }

    static constexpr std::uint32_t display = 4101;
    static constexpr std::uint32_t panelDisplay = 4102;
    SimulatedPlatform platform;
    BuiltInDisplay builtIn;
    std::shared_ptr<SimulatedMonitor> monitor;
};

TEST(DisplayControllerConversion, LevelsToVCPValues)
{
    struct Case
    {
        double level;
        std::uint16_t maximum;
        std::uint16_t value;
    };
    // Levels are clamped to 0..1, multiplied by the maximum and rounded with halves going up:
    // 0.125 of 100 is 12.5 and becomes 13, 0.3 of 255 is 76.5 and becomes 77. NaN gives 0, so does
    // a maximum of 0, and 65535 is the largest value the result can hold.
    const Case cases[] = {
        { 0.125, 100, 13 },
        { 0.124, 100, 12 },
        { 1.2, 100, 100 },
        { -0.3, 100, 0 },
        { std::nan(""), 100, 0 },
        { 0.5, 50, 25 },
        { 1.0, 50, 50 },
        { 0.3, 255, 77 },
        { 1.0, 65535, 65535 },
        { 0.7, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " of " << c.maximum);
        EXPECT_EQ(DisplayController::vcpValue(c.level, c.maximum), c.value);
    }
}

TEST_F(DisplayControllerTest, WritesLevelsOnTheScaleTheMonitorReads)
{
    auto controller = monitorController();
    // The refresh comes first because it settles the state that the later reads and writes go by.
    ASSERT_EQ(QCoro::waitFor(controller->refreshCapability()).state, State::full);
    monitor->clearLog();

    // Before any reading, levels go out on a scale of 100.
    EXPECT_TRUE(QCoro::waitFor(controller->setBrightness(0.125)));
    EXPECT_TRUE(QCoro::waitFor(controller->setBrightness(0.124)));
    EXPECT_TRUE(QCoro::waitFor(controller->setBrightness(1.2)));
    EXPECT_TRUE(QCoro::waitFor(controller->setBrightness(-1)));
    EXPECT_EQ(traffic(), (std::vector { set(0x10, 13), set(0x10, 12), set(0x10, 100), set(0x10, 0) }));

    // A monitor whose maximum is 50: a reading of 25 is 0.5, and 0.5 written back lands on 25.
    monitor->setFeature(0x10, { 25, 50 });
    EXPECT_EQ(QCoro::waitFor(controller->brightness()), 0.5);
    // The reading has taught the controller the maximum, so 0.5 goes out as 25; on the scale of
    // 100 it would have been 50.
    EXPECT_TRUE(QCoro::waitFor(controller->setBrightness(QCoro::waitFor(controller->brightness()).value())));
    EXPECT_EQ(monitor->feature(0x10)->current, 25);
    EXPECT_TRUE(QCoro::waitFor(controller->setBrightness(1.0)));
    EXPECT_EQ(monitor->feature(0x10)->current, 50);

    // Each control keeps its own scale.
    monitor->setFeature(0x12, { 30, 50 });
    // 30 / 50 and 51 / 255 give the same doubles as the literals 0.6 and 0.2, so exact comparison
    // works here.
    EXPECT_EQ(QCoro::waitFor(controller->contrast()), 0.6);
    monitor->setFeature(0x62, { 51, 255 });
    EXPECT_EQ(QCoro::waitFor(controller->volume()), 0.2);
    monitor->clearLog();
    EXPECT_TRUE(QCoro::waitFor(controller->setContrast(0.6)));
    EXPECT_TRUE(QCoro::waitFor(controller->setVolume(0.2)));
    // The volume goes out alone: with no mute believed, no unmute request precedes it.
    EXPECT_EQ(traffic(), (std::vector { set(0x12, 30), set(0x62, 51) }));
}

// A refresh still reading holds the session; the session's thread and link must still end with their
// controller, before the clock and the platform that the controller was given.
TEST_F(DisplayControllerTest, ASessionEndsWithItsControllerWhileAReadIsUnderWay)
{
    // Kept by the test to watch the owner count. Once the controller is gone this must be the last
    // owner, although the suspended refresh still exists.
    const std::shared_ptr<DisplayTransport> transport = link();
    auto controller = make(dell, display, transport);
    auto refresh = controller->refreshCapability();
    EXPECT_GT(transport.use_count(), 1);
    controller.reset();
    EXPECT_EQ(transport.use_count(), 1);
    const std::size_t requests = monitor->log().size();
    // The refresh left behind must still finish, and without another request on the bus.
    QCoro::waitFor(std::move(refresh));
    EXPECT_EQ(monitor->log().size(), requests);
}

TEST_F(DisplayControllerTest, AMaximumOfZeroIsNoAnswer)
{
    auto controller = monitorController();
    QCoro::waitFor(controller->refreshCapability());
    // The measuring read has not been taken as a reading, so brightness does not count as known
    // yet and the saved 0.35 is accepted.
    controller->restore({ { VCP::brightness, 0.35 } });
    // A current value of 20 out of 0 yields no level. The read falls back on 0.35, and the write
    // stays on the scale of 100 and sends 50.
    monitor->setFeature(0x10, { 20, 0 });
    EXPECT_EQ(QCoro::waitFor(controller->brightness()), 0.35);
    EXPECT_TRUE(QCoro::waitFor(controller->setBrightness(0.5)));
    // The log also holds the reads made so far, so the write is looked for at its end.
    EXPECT_EQ(traffic().back(), set(0x10, 50)) << "no scale was learnt from the empty answer";
}

// What each capability state lets the controller do, against a monitor in the matching condition, with
// believed levels restored and the display dimmed in software to 0.3 beforehand.
TEST_F(DisplayControllerTest, StateByOperation)
{
    struct Case
    {
        const char* name;
        Fault fault;
        bool asleep;
        bool hasLink;
        State state;
        std::optional<double> brightness;
        std::optional<double> contrast;
        std::optional<double> volume;
        bool writes;
        double softwareFactor;
        // Only reads in state full and writes touch the bus.
        bool readsTouchBus;
    };
    // The full row comes first because it expects the values the monitor starts with, and its own
    // writes change them. There the monitor's answers win over the restored 0.4, 0.45 and 0.6,
    // while the write-only row yields the restored ones. In the other rows brightness is the
    // software factor 0.3, and contrast and volume have no substitute.
    const Case cases[] = {
        { "full", Fault::None, false, true, State::full, 0.5, 0.75, 0.3, true, 1.0, true },
        { "write-only", Fault::WriteOnly, false, true, State::writeOnly, 0.4, 0.45, 0.6, true, 1.0, false },
        { "DDC/CI off in its menu", Fault::NullMessage, false, true, State::ddcDisabled, 0.3, std::nullopt,
            std::nullopt, false, 0.3, false },
        { "asleep", Fault::None, true, true, State::asleep, 0.3, std::nullopt, std::nullopt, false, 0.3,
            false },
        { "unreachable", Fault::DDCOff, false, true, State::unreachable, 0.3, std::nullopt, std::nullopt,
            false, 0.3, false },
        { "no link", Fault::None, false, false, State::unreachable, 0.3, std::nullopt, std::nullopt, false,
            0.3, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        monitor->setFault(c.fault);
        platform.simulatedDisplayList().setAsleep(display, c.asleep);
        auto controller = make(dell, display, c.hasLink ? link() : nullptr);
        controller->restore({ { VCP::brightness, 0.4 }, { VCP::contrast, 0.45 }, { VCP::audioVolume, 0.6 } });
        // Dimmed before the refresh, so the rows show whether the refresh lifts it. Where the
        // monitor takes writes, the factor returns to 1.0 and the gamma entry goes; otherwise the
        // dimming stays, being the one control left.
        EXPECT_TRUE(controller->setSoftwareBrightness(0.3));

        EXPECT_EQ(QCoro::waitFor(controller->refreshCapability()).state, c.state);
        EXPECT_EQ(controller->capability().state, c.state);
        EXPECT_EQ(controller->softwareFactor(), c.softwareFactor);
        EXPECT_EQ(GammaState::shared().appliedFactor(display).has_value(), c.softwareFactor < 1.0);
        // Drops the refresh's own traffic, so the check on the log below sees just the four reads.
        monitor->clearLog();

        EXPECT_EQ(QCoro::waitFor(controller->brightness()), c.brightness);
        EXPECT_EQ(QCoro::waitFor(controller->contrast()), c.contrast);
        EXPECT_EQ(QCoro::waitFor(controller->volume()), c.volume);
        // Unlike a level, the input has no believed value to fall back on, so even a write-only
        // monitor gives nothing here.
        EXPECT_EQ(QCoro::waitFor(controller->currentInput(InputCommand::standard)),
            c.state == State::full ? std::optional<std::uint16_t>(0x0F) : std::nullopt);
        EXPECT_EQ(monitor->log().empty(), !c.readsTouchBus);
        monitor->clearLog();

        EXPECT_EQ(QCoro::waitFor(controller->setBrightness(0.8)), c.writes);
        EXPECT_EQ(QCoro::waitFor(controller->setContrast(0.8)), c.writes);
        EXPECT_EQ(QCoro::waitFor(controller->setVolume(0.8)), c.writes);
        EXPECT_EQ(QCoro::waitFor(controller->setMuted(false)), c.writes);
        EXPECT_EQ(QCoro::waitFor(controller->setInputSource(0x11, InputCommand::standard)), c.writes);
        // One request for each of the five writes. The volume adds no unmute, as no mute is
        // believed at that point.
        EXPECT_EQ(Testing::monitorRequests(monitor->log()).size(), c.writes ? 5u : 0u);
        // A refused write leaves the believed level alone; a taken one stores it.
        EXPECT_EQ(controller->believed().value(VCP::brightness), c.writes ? 0.8 : 0.4);
        monitor->clearLog();
        // The rows share one platform and one display, so sleep and dimming are undone before the
        // next row starts.
        platform.simulatedDisplayList().setAsleep(display, false);
        controller->resetSoftwareBrightness();
    }
}

TEST_F(DisplayControllerTest, AWriteOnlyMonitorReadsBackWhatWasAskedFor)
{
    monitor->setFault(Fault::WriteOnly);
    auto controller = monitorController();
    ASSERT_EQ(QCoro::waitFor(controller->refreshCapability()).state, State::writeOnly);
    // Nothing has been written or restored yet, so there is no level to report.
    EXPECT_EQ(QCoro::waitFor(controller->brightness()), std::nullopt);
    EXPECT_TRUE(QCoro::waitFor(controller->setBrightness(0.4)));
    monitor->clearLog();
    EXPECT_EQ(QCoro::waitFor(controller->brightness()), 0.4);
    EXPECT_TRUE(monitor->log().empty());

    // A write that fails is still believed.
    monitor->setFault(Fault::WriteError);
    // The state permits this write and the link then fails it, so 0.9 replaces 0.4. A write that
    // the state forbids leaves the old level, as StateByOperation checks.
    EXPECT_FALSE(QCoro::waitFor(controller->setBrightness(0.9)));
    EXPECT_EQ(QCoro::waitFor(controller->brightness()), 0.9);
}

TEST_F(DisplayControllerTest, AFullMonitorThatStopsAnsweringFallsBackToItsBelievedLevel)
{
    auto controller = monitorController();
    ASSERT_EQ(QCoro::waitFor(controller->refreshCapability()).state, State::full);
    // This read is what makes 0.5 believed. Contrast is not read before the fault, so it has
    // nothing to fall back on.
    EXPECT_EQ(QCoro::waitFor(controller->brightness()), 0.5);
    monitor->setFault(Fault::NoReply);
    EXPECT_EQ(QCoro::waitFor(controller->brightness()), 0.5);
    EXPECT_EQ(QCoro::waitFor(controller->contrast()), std::nullopt);
}

TEST_F(DisplayControllerTest, VolumeUnmutesFirstAndMuteLeavesTheVolume)
{
    auto controller = monitorController();
    QCoro::waitFor(controller->refreshCapability());
    // A believed mute is 1.0 for muted and 0.0 for not muted; on the wire these are 1 and 2.
    controller->restore({ { VCP::audioMute, 1.0 } });
    monitor->clearLog();

    EXPECT_TRUE(QCoro::waitFor(controller->setVolume(0.5)));
    EXPECT_EQ(traffic(), (std::vector { set(0x8D, 2), set(0x62, 50) }));
    EXPECT_EQ(controller->believed().value(VCP::audioMute), 0.0);

    EXPECT_TRUE(QCoro::waitFor(controller->setMuted(true)));
    // A volume of 0 while muted goes out without an unmute, so the value 2 in the log comes from
    // setMuted(false) alone.
    EXPECT_TRUE(QCoro::waitFor(controller->setVolume(0)));
    EXPECT_TRUE(QCoro::waitFor(controller->setMuted(false)));
    EXPECT_EQ(traffic(), (std::vector { set(0x8D, 1), set(0x62, 0), set(0x8D, 2) }));
    EXPECT_EQ(controller->believed().value(VCP::audioVolume), 0.0);
}

TEST_F(DisplayControllerTest, InputCommands)
{
    auto controller = monitorController();
    QCoro::waitFor(controller->refreshCapability());
    monitor->clearLog();

    EXPECT_TRUE(QCoro::waitFor(controller->setInputSource(0x90, InputCommand::lg)));
    EXPECT_TRUE(QCoro::waitFor(controller->setInputSource(0x11, InputCommand::standard)));
    // The two commands differ in code, numbering and source address: 0xF4 from 0x50 against 0x60
    // from 0x51.
    EXPECT_EQ(traffic(), (std::vector { set(0xF4, 0x90, 0x50), set(0x60, 0x11) }));
    EXPECT_EQ(monitor->feature(0x60)->current, 0x11);
    // Inputs are not kept among the believed levels, and neither is the measuring read before it
    // is taken.
    EXPECT_TRUE(controller->believed().isEmpty());

    // LG monitors report their input on the standard code, in standard numbering.
    EXPECT_EQ(QCoro::waitFor(controller->currentInput(InputCommand::lg)), 0x90);
    // The monitor holds 0x11 for both reads. For InputCommand::lg the controller turns that into
    // 0x90; for the standard command it passes it on unchanged.
    EXPECT_EQ(QCoro::waitFor(controller->currentInput(InputCommand::standard)), 0x11);
    const std::vector<Request> reads = traffic();
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0], (Request { 0x51, 0x01, 0x60, 0 }));
    EXPECT_EQ(reads[1], (Request { 0x51, 0x01, 0x60, 0 }));
}

TEST_F(DisplayControllerTest, ListedInputsAreReadOnceAndShared)
{
    auto controller = monitorController();
    QCoro::waitFor(controller->refreshCapability());
    monitor->clearLog();

    // With time standing still the read waits on the bus, so the second caller finds it under way.
    platform.virtualClock().setAutoAdvance(false);
    auto first = controller->listedInputs();
    auto second = controller->listedInputs();
    // True while a read is under way and false again once it has ended, so it does not tell
    // whether a result is there.
    EXPECT_TRUE(controller->inputsRead());
    // Time must run again before the waits below, or the suspended read could not finish.
    platform.virtualClock().setAutoAdvance(true);
    const auto listed = DisplayController::ListedInputs::listed({ 0x0F, 0x11, 0x12 });
    EXPECT_EQ(QCoro::waitFor(first), listed);
    EXPECT_EQ(QCoro::waitFor(second), listed);
    EXPECT_FALSE(controller->inputsRead());
    const auto capabilityRequests = [](const std::vector<Request>& seen) {
        return std::count_if(seen.cbegin(), seen.cend(), [](const Request& r) { return r.opcode == 0xF3; });
    };
    const std::vector<Request> read = traffic();
    // The string is fetched in pieces of up to 32 bytes, plus one more request that meets its end.
    // A string of 100 bytes would take (100 + 31) / 32 = 4 requests and the extra one, so 5.
    EXPECT_EQ(capabilityRequests(read), int(monitor->capabilities().size() + 31) / 32 + 1)
        << "one read of the whole string";
    EXPECT_EQ(controller->capabilitiesText(), QString::fromLatin1(monitor->capabilities()));

    for (int reading = 0; reading < 2; ++reading)
        EXPECT_EQ(QCoro::waitFor(controller->listedInputs()), listed) << "kept, reading " << reading;
    EXPECT_EQ(controller->cachedInputs(), listed);
    EXPECT_TRUE(traffic().empty()) << "kept";

    // A monitor that lists no inputs is read as listing none.
    controller->forgetListedInputs();
    // Forgetting drops the list together with the text it came from. Without it the kept list
    // would be returned and the new string not read.
    EXPECT_EQ(controller->capabilitiesText(), std::nullopt);
    monitor->setCapabilities("(prot(monitor)vcp(10 12))");
    EXPECT_EQ(QCoro::waitFor(controller->listedInputs()), DisplayController::ListedInputs::listed({}));

    // One that does not answer is unread, and asked again next time.
    controller->forgetListedInputs();
    monitor->setFault(Fault::NoReply);
    EXPECT_EQ(QCoro::waitFor(controller->listedInputs()), DisplayController::ListedInputs::unread());
    // A failed read is not kept, which is what lets the next call try again. The monitor's string
    // still names no inputs, so that retry gives an empty list and not unread.
    EXPECT_EQ(controller->cachedInputs(), std::nullopt);
    monitor->setFault(Fault::None);
    monitor->clearLog();
    EXPECT_EQ(QCoro::waitFor(controller->listedInputs()), DisplayController::ListedInputs::listed({}));
    EXPECT_GT(capabilityRequests(traffic()), 0);
}

TEST_F(DisplayControllerTest, ReconnectMovesTheSessionOrDropsIt)
{
    auto controller = monitorController();
    QCoro::waitFor(controller->refreshCapability());
    QCoro::waitFor(controller->listedInputs());
    DDCSession* session = controller->session();
    ASSERT_TRUE(session);

    // A new link for the existing session: what was measured and listed is forgotten, the text is kept.
    controller->reconnect(link());
    // The same session object takes over the new link, so a pointer obtained before the reconnect
    // remains usable.
    EXPECT_EQ(controller->session(), session);
    EXPECT_EQ(controller->cachedInputs(), std::nullopt);
    // This is where a reconnect differs from forgetListedInputs, which drops the text as well.
    EXPECT_TRUE(controller->capabilitiesText());
    monitor->clearLog();
    QCoro::waitFor(controller->refreshCapability());
    EXPECT_FALSE(traffic().empty()) << "measured again";

    // No link: no session, no probe, no route; the capability waits for the next refresh.
    controller->reconnect(nullptr);
    EXPECT_FALSE(controller->session());
    EXPECT_FALSE(controller->probe());
    EXPECT_EQ(controller->route(), std::nullopt);
    EXPECT_EQ(controller->capability().state, State::full);
    EXPECT_EQ(QCoro::waitFor(controller->refreshCapability()),
        Capability::unreachable(QStringLiteral("No I2C route to this port.")));
    // Without a link, the reason given depends on whether the platform can reach monitor buses at
    // all. The setting stays off for the rest of the test, yet a link passed in below still works,
    // so it matters only where there is no link.
    platform.simulatedAVServices().setCanReachMonitorBuses(false);
    EXPECT_EQ(QCoro::waitFor(controller->refreshCapability()), Capability::intelMac());

    // A link again: a new session and probe.
    controller->reconnect(link());
    EXPECT_TRUE(controller->session());
    EXPECT_TRUE(controller->probe());
    EXPECT_EQ(controller->route(), DDCRoute::direct);
    EXPECT_EQ(QCoro::waitFor(controller->refreshCapability()).state, State::full);
}

TEST_F(DisplayControllerTest, TheBuiltInPanelGoesThroughTheSystemService)
{
    // The link is there to be ignored; the empty monitor log further down shows that no request
    // went over it.
    auto controller = make(panel, panelDisplay, link());
    EXPECT_TRUE(controller->viaMacOS());
    EXPECT_FALSE(controller->session()) << "never a session, even with a link";
    EXPECT_EQ(QCoro::waitFor(controller->refreshCapability()), Capability::builtIn());

    // The panel stores 0.7f, which as a double is not exactly 0.7, hence the tolerance. The read
    // must not count as a change of ours.
    EXPECT_NEAR(QCoro::waitFor(controller->brightness()).value(), 0.7, 1e-6);
    EXPECT_FALSE(controller->changedByLumivane(1s));
    // Clamped to 1.0 like a DDC/CI level. The moment of the set is remembered, and the end of the
    // window lies outside it: 999ms later still counts as within 1s, 1000ms later does not.
    EXPECT_TRUE(QCoro::waitFor(controller->setBrightness(1.4)));
    EXPECT_EQ(platform.simulatedBacklight().panelLevel(panelDisplay), 1.0f);
    EXPECT_TRUE(controller->changedByLumivane(1s));
    platform.virtualClock().advance(999ms);
    EXPECT_TRUE(controller->changedByLumivane(1s));
    platform.virtualClock().advance(1ms);
    EXPECT_FALSE(controller->changedByLumivane(1s));
    EXPECT_TRUE(controller->believed().isEmpty());

    // Nothing but brightness, and that in any state.
    EXPECT_EQ(QCoro::waitFor(controller->volume()), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(controller->contrast()), std::nullopt);
    EXPECT_FALSE(QCoro::waitFor(controller->setVolume(0.5)));
    EXPECT_FALSE(QCoro::waitFor(controller->setContrast(0.5)));
    EXPECT_FALSE(QCoro::waitFor(controller->setMuted(true)));
    EXPECT_FALSE(QCoro::waitFor(controller->setInputSource(0x11, InputCommand::standard)));
    EXPECT_EQ(QCoro::waitFor(controller->currentInput(InputCommand::standard)), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(controller->listedInputs()), DisplayController::ListedInputs::unread());
    controller->reconnect(nullptr);
    controller->reconnect(link());
    EXPECT_FALSE(controller->session());
    EXPECT_TRUE(monitor->log().empty());

    // A failed set still counts as our change.
    platform.simulatedBacklight().setSetFails(panelDisplay, true);
    // Moves past the earlier change, so a true answer below can come only from the failed set.
    platform.virtualClock().advance(5s);
    EXPECT_FALSE(QCoro::waitFor(controller->setBrightness(0.2)));
    EXPECT_TRUE(controller->changedByLumivane(1s));

    // The refresh asks the service again, so a permission withdrawn later turns the capability
    // from built-in to unreachable.
    platform.simulatedBacklight().setCanChange(panelDisplay, false);
    EXPECT_EQ(QCoro::waitFor(controller->refreshCapability()),
        Capability::unreachable(QStringLiteral("The system will not set its brightness.")));
}

TEST_F(DisplayControllerTest, AppleDisplaysTakeTheRoadTheServiceAllows)
{
    platform.simulatedBacklight().addPanel(display, 0.6f);
    auto served = make(appleExternal, display, link());
    EXPECT_TRUE(served->viaMacOS());
    EXPECT_EQ(QCoro::waitFor(served->refreshCapability()), Capability::appleDisplay());

    // One the service cannot set is driven over DDC/CI.
    platform.simulatedBacklight().setCanChange(display, false);
    auto driven = make(appleExternal, display, link());
    // The road is settled by the time the constructor returns: viaMacOS() is already false before
    // the first refresh.
    EXPECT_FALSE(driven->viaMacOS());
    EXPECT_EQ(QCoro::waitFor(driven->refreshCapability()).state, State::full);
    EXPECT_TRUE(QCoro::waitFor(driven->setBrightness(0.2)));
    EXPECT_EQ(monitor->feature(0x10)->current, 20);
}

TEST_F(DisplayControllerTest, SoftwareDimming)
{
    auto controller = make(dell, display, nullptr);
    // Factors are held between 0.15 and 1.0, so the display cannot be dimmed to black. 0.05
    // becomes 0.15, 3 becomes 1.0, and after NaN the factor is 0.15 as well.
    EXPECT_TRUE(controller->setSoftwareBrightness(0.05));
    EXPECT_EQ(controller->softwareFactor(), 0.15);
    EXPECT_EQ(GammaState::shared().appliedFactor(display), 0.15);
    EXPECT_TRUE(controller->setSoftwareBrightness(std::nan("")));
    EXPECT_EQ(controller->softwareFactor(), 0.15);
    EXPECT_TRUE(controller->setSoftwareBrightness(3));
    EXPECT_EQ(controller->softwareFactor(), 1.0);
    // A reset removes the entry for the display, so the applied factor is absent and not 1.0.
    controller->resetSoftwareBrightness();
    EXPECT_EQ(GammaState::shared().appliedFactor(display), std::nullopt);

    // A refused table leaves the factor last applied, which is what the display still shows and what a
    // read of a display without DDC/CI reports.
    platform.simulatedGammaTables().setRefusing(display, true);
    EXPECT_FALSE(controller->setSoftwareBrightness(0.5));
    EXPECT_EQ(controller->softwareFactor(), 1.0);
    platform.simulatedGammaTables().setRefusing(display, false);
    // Repeats the refusal starting from 0.6, which tells a factor that was kept from one that fell
    // back to 1.0.
    EXPECT_TRUE(controller->setSoftwareBrightness(0.6));
    platform.simulatedGammaTables().setRefusing(display, true);
    EXPECT_FALSE(controller->setSoftwareBrightness(0.3));
    EXPECT_EQ(controller->softwareFactor(), 0.6);
    EXPECT_EQ(GammaState::shared().appliedFactor(display), 0.6);
    // Tables are accepted again before the reset, which has to put back the display's own.
    platform.simulatedGammaTables().setRefusing(display, false);
    controller->resetSoftwareBrightness();

    // Display 4103 was added neither to the gamma tables nor to the display list, and it has no
    // link.
    auto virtualDisplay = make(streamed, 4103, nullptr);
    EXPECT_EQ(QCoro::waitFor(virtualDisplay->refreshCapability()), Capability::streamed());
    EXPECT_FALSE(virtualDisplay->setSoftwareBrightness(0.5));
    EXPECT_EQ(virtualDisplay->softwareFactor(), 1.0);
}

TEST_F(DisplayControllerTest, SleepIsAskedOfTheDisplayListUnlessGiven)
{
    auto listed = monitorController();
    platform.simulatedDisplayList().setAsleep(display, true);
    EXPECT_EQ(QCoro::waitFor(listed->refreshCapability()).state, State::asleep);
    EXPECT_TRUE(monitor->log().empty());

    // The display list still says asleep. The function passed in says otherwise and takes its
    // place.
    auto told = make(dell, display, link(), [] { return false; });
    EXPECT_EQ(QCoro::waitFor(told->refreshCapability()).state, State::full);
}

TEST_F(DisplayControllerTest, SavedLevelsNeverOverrideKnownOnes)
{
    auto controller = monitorController();
    QCoro::waitFor(controller->refreshCapability());
    EXPECT_EQ(QCoro::waitFor(controller->brightness()), 0.5);
    // Brightness was read as 0.5 and stays; contrast is not known yet and takes the saved 0.2.
    controller->restore({ { VCP::brightness, 0.7 }, { VCP::contrast, 0.2 } });
    EXPECT_EQ(
        controller->believed(), (QHash<VCP, double> { { VCP::brightness, 0.5 }, { VCP::contrast, 0.2 } }));
}

TEST_F(DisplayControllerTest, ASessionDroppedDuringAReadEndsQuietly)
{
    auto controller = monitorController();
    QCoro::waitFor(controller->refreshCapability());
    // Three operations are started and left unfinished, so the reconnect meets them wherever they
    // have got to. The expectations below therefore allow two outcomes: finished before the cut,
    // or closed by it.
    auto reading = controller->brightness();
    auto listing = controller->listedInputs();
    auto volume = controller->setVolume(0.4);
    // What was not yet on the wire is answered as closed: a reading falls back on nothing known.
    controller->reconnect(nullptr);
    const std::optional<double> level = QCoro::waitFor(reading);
    EXPECT_TRUE(!level || *level == 0.5);
    const auto listed = QCoro::waitFor(listing);
    EXPECT_TRUE(listed.kind == DisplayController::ListedInputs::Kind::unread || !listed.codes.isEmpty());
    // It only has to end; whether the volume still went out is left open.
    QCoro::waitFor(volume);

    // And a controller that goes away while its reads are under way.
    controller->reconnect(link());
    QCoro::waitFor(controller->refreshCapability());
    auto late = controller->listedInputs();
    // The coroutine outlives its controller here, so it must come to an end without using anything
    // that went with it.
    controller.reset();
    const auto lateListed = QCoro::waitFor(late);
    EXPECT_TRUE(
        lateListed.kind == DisplayController::ListedInputs::Kind::unread || !lateListed.codes.isEmpty());
}

// The Get VCP requests the monitor saw for one code since the log was last cleared.
std::size_t reads(const SimulatedMonitor& monitor, std::uint8_t code)
{
    // A repeated request counts again, so a count of 1 also shows that there was no retry.
    std::size_t count = 0;
    for (const Request& request : Testing::monitorRequests(monitor.log()))
        count += request.opcode == 0x01 && request.code == code;
    return count;
}

TEST_F(DisplayControllerTest, TheMeasuringReadServesAsAReadingOnce)
{
    auto controller = monitorController();
    EXPECT_EQ(controller->takeMeasuredBrightness(), std::nullopt);
    ASSERT_EQ(QCoro::waitFor(controller->refreshCapability()).state, State::full);
    // Taking the reading makes it the believed level and uses it up, which is why a second call
    // finds nothing.
    EXPECT_EQ(controller->takeMeasuredBrightness(), 0.5);
    EXPECT_EQ(controller->believed().value(VCP::brightness), 0.5);
    EXPECT_EQ(reads(*monitor, 0x10), 1u) << "measured and read in one request";
    EXPECT_EQ(controller->takeMeasuredBrightness(), std::nullopt);

    // A capability already known is not measured again; a write makes the measured reading old.
    QCoro::waitFor(controller->refreshCapability());
    EXPECT_EQ(controller->takeMeasuredBrightness(), std::nullopt);
    // Forces a new measurement, hence the second request in the final count. The write then
    // discards that reading before it can be taken.
    controller->invalidateCapability();
    QCoro::waitFor(controller->refreshCapability());
    EXPECT_TRUE(QCoro::waitFor(controller->setBrightness(0.2)));
    EXPECT_EQ(controller->takeMeasuredBrightness(), std::nullopt);
    EXPECT_EQ(reads(*monitor, 0x10), 2u);
}

TEST_F(DisplayControllerTest, ACodeTheMonitorLacksIsAskedAgainOnlyWhenTheMonitorOrItsLinkChanged)
{
    monitor->removeFeature(0x62);
    monitor->removeFeature(0x60);
    auto controller = monitorController();
    ASSERT_EQ(QCoro::waitFor(controller->refreshCapability()).state, State::full);
    controller->restore({ { VCP::audioVolume, 0.3 } });
    for (int i = 0; i < 3; ++i) {
        // The first pass asks and is told that the code is unsupported; the next two are answered
        // without the bus. Volume falls back on the restored 0.3, while the input has no fallback.
        EXPECT_EQ(QCoro::waitFor(controller->volume()), 0.3);
        EXPECT_EQ(QCoro::waitFor(controller->currentInput(InputCommand::standard)), std::nullopt);
    }
    // One read of each, in one transaction: the answer "unsupported" is not asked for again.
    const std::size_t attempts = 1;
    // One request although DDC allows three attempts by default: an unsupported reply is a valid
    // answer and calls for no retry.
    EXPECT_EQ(reads(*monitor, 0x62), attempts);
    EXPECT_EQ(reads(*monitor, 0x60), attempts);
    EXPECT_EQ(QCoro::waitFor(controller->contrast()), 0.75) << "other codes are still read";

    // A recheck that finds the monitor as it was, on the same link, asks nothing again.
    controller->invalidateCapability();
    QCoro::waitFor(controller->refreshCapability());
    QCoro::waitFor(controller->volume());
    // A new transport object, but with the id and route of the old one, so the record of missing
    // codes survives.
    controller->reconnect(link());
    QCoro::waitFor(controller->refreshCapability());
    QCoro::waitFor(controller->volume());
    EXPECT_EQ(reads(*monitor, 0x62), attempts);

    // A monitor measured otherwise than before is asked again.
    monitor->setFault(SimulatedMonitor::Fault::DDCOff);
    controller->invalidateCapability();
    // The refresh between the two faults is needed. The record of missing codes goes when a
    // measurement differs from the one before, so the controller has to see the other state first.
    EXPECT_NE(QCoro::waitFor(controller->refreshCapability()).state, State::full);
    monitor->setFault(SimulatedMonitor::Fault::None);
    controller->invalidateCapability();
    EXPECT_EQ(QCoro::waitFor(controller->refreshCapability()).state, State::full);
    QCoro::waitFor(controller->volume());
    EXPECT_EQ(reads(*monitor, 0x62), 2 * attempts);

    // So is one reached over another link.
    controller->reconnect(std::make_shared<AVServiceTransport>(
        QStringLiteral("/sys/class/drm/card1-DP-9"), DDCRoute::direct, monitor));
    // The id differs from the one link() uses, so the codes are asked for again even though the
    // same monitor answers.
    QCoro::waitFor(controller->refreshCapability());
    QCoro::waitFor(controller->volume());
    EXPECT_EQ(reads(*monitor, 0x62), 3 * attempts);
}

// A display unplugged while a refresh still reads it: its link is let go at once, and nothing more goes
// out on it.
TEST_F(DisplayControllerTest, AnUnpluggedDisplaysSessionEndsWhileItsReadsAreUnderWay)
{
    const std::shared_ptr<DisplayTransport> transport = link();
    auto controller = make(dell, display, transport);
    ASSERT_EQ(QCoro::waitFor(controller->refreshCapability()).state, State::full);
    // Without this the refresh would go by the known state and send nothing, and no measurement
    // would be under way.
    controller->invalidateCapability();
    auto measuring = controller->refreshCapability();
    auto reading = controller->contrast();
    controller->reconnect(nullptr);
    // Checked before either coroutine is waited for: reconnect itself releases the link, not the
    // reads as they end.
    EXPECT_EQ(transport.use_count(), 1);
    const std::size_t requests = monitor->log().size();
    QCoro::waitFor(std::move(measuring));
    QCoro::waitFor(std::move(reading));
    EXPECT_EQ(monitor->log().size(), requests);
}

TEST_F(DisplayControllerTest, HoldsComparesTheValueAWriteWouldSend)
{
    auto controller = monitorController();
    // With a maximum of 50 one step of the monitor is 0.02 of the range, wide enough for two close
    // levels to fall on the same value.
    monitor->setFeature(0x10, { 25, 50 });
    ASSERT_EQ(QCoro::waitFor(controller->refreshCapability()).state, State::full);
    monitor->clearLog();
    // 0.509 of 50 goes out as 25, 0.51 as 26. The measuring read counts once; then the monitor is asked.
    EXPECT_EQ(QCoro::waitFor(controller->holds(VCP::brightness, 0.509)), true);
    EXPECT_EQ(reads(*monitor, 0x10), 0u);
    EXPECT_EQ(QCoro::waitFor(controller->holds(VCP::brightness, 0.51)), false);
    EXPECT_EQ(QCoro::waitFor(controller->holds(VCP::contrast, 0.75)), true);
    EXPECT_EQ(reads(*monitor, 0x10), 1u);
    // These are one read of brightness and one of contrast.
    EXPECT_EQ(Testing::monitorRequests(monitor->log()).size(), 2u) << "and nothing written";

    // A code the monitor lacks, and a monitor that answers no reads, cannot tell.
    monitor->removeFeature(0x62);
    EXPECT_EQ(QCoro::waitFor(controller->holds(VCP::audioVolume, 0.3)), std::nullopt);
    monitor->setFault(Fault::WriteOnly);
    controller->invalidateCapability();
    ASSERT_EQ(QCoro::waitFor(controller->refreshCapability()).state, State::writeOnly);
    // A believed 0.5 would match the question, but it is no evidence of what the display shows, so
    // holds must not answer from it.
    controller->restore({ { VCP::brightness, 0.5 } });
    monitor->clearLog();
    EXPECT_EQ(QCoro::waitFor(controller->holds(VCP::brightness, 0.5)), std::nullopt);
    EXPECT_TRUE(monitor->log().empty());
}

} // namespace

namespace {

// A check after a refresh takes the refresh's readings, once each; a write of a code, a new measurement or
// another link makes the check ask the monitor.
TEST_F(DisplayControllerTest, ACheckAfterAReadingTakesItInsteadOfAskingAgain)
{
    auto controller = monitorController();
    ASSERT_EQ(QCoro::waitFor(controller->refreshCapability()).state, State::full);
    // Taking the reading here does not use it up for a check: holds can still draw on it once, as
    // the empty traffic below shows.
    ASSERT_EQ(controller->takeMeasuredBrightness(), 0.5);
    ASSERT_EQ(QCoro::waitFor(controller->volume()), 0.3);
    ASSERT_EQ(QCoro::waitFor(controller->contrast()), 0.75);
    // Brightness from the measurement, then volume and contrast, one request each.
    ASSERT_EQ(traffic().size(), 3u);

    EXPECT_EQ(QCoro::waitFor(controller->holds(VCP::brightness, 0.5)), true);
    // 0.6 would go out as 60 and the monitor reported 75. The reading is used up by a check that
    // fails just as by one that succeeds.
    EXPECT_EQ(QCoro::waitFor(controller->holds(VCP::contrast, 0.6)), false);
    EXPECT_EQ(QCoro::waitFor(controller->holds(VCP::audioVolume, 0.3)), true);
    EXPECT_TRUE(traffic().empty()) << "each code was read once, by the refresh";

    // Each row gives something that happens between a reading of contrast and a check of it, and
    // the number of reads of 0x12 that the check then needs.
    struct Case
    {
        const char* name;
        std::function<void()> since;
        std::size_t reads;
    };
    const Case cases[] = {
        { "nothing since", [] {}, 0 },
        { "a write of the code", [&] { QCoro::waitFor(controller->setContrast(0.6)); }, 1 },
        { "a write of another code", [&] { QCoro::waitFor(controller->setBrightness(0.4)); }, 0 },
        { "a new measurement", [&] { controller->invalidateCapability(); }, 1 },
        { "another link", [&] { controller->reconnect(link()); }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each row from a new measurement and a new contrast reading, whatever the row
        // before left behind.
        controller->invalidateCapability();
        ASSERT_EQ(QCoro::waitFor(controller->refreshCapability()).state, State::full);
        ASSERT_TRUE(QCoro::waitFor(controller->contrast()).has_value());
        c.since();
        // Clears what the refresh, the reading and since() sent, so the count below belongs to the
        // check alone.
        traffic();
        // Asks just for an answer, not for which one: the row that writes contrast moves it from
        // 0.75 to 0.6 for the rows after it.
        EXPECT_TRUE(QCoro::waitFor(controller->holds(VCP::contrast, 0.6)).has_value());
        EXPECT_EQ(reads(*monitor, 0x12), c.reads);
        monitor->clearLog();
        // The first check has used up any reading there was, so this one goes to the monitor in
        // every row.
        EXPECT_TRUE(QCoro::waitFor(controller->holds(VCP::contrast, 0.6)).has_value());
        EXPECT_EQ(reads(*monitor, 0x12), 1u) << "a reading counts once";
        monitor->clearLog();
    }
}

// What the way out decides from: the newest write of a code that the link took, not any write.
TEST_F(DisplayControllerTest, ALevelIsTakenOnlyWhenItsWriteWasTheNewestTheLinkTook)
{
    auto controller = monitorController();
    ASSERT_EQ(QCoro::waitFor(controller->refreshCapability()).state, State::full);
    EXPECT_FALSE(controller->tookLevel(VCP::brightness, 0.5)) << "read, never written";
    ASSERT_TRUE(QCoro::waitFor(controller->setBrightness(0.3)));
    EXPECT_TRUE(controller->tookLevel(VCP::brightness, 0.3));
    // The level must match the one taken, and the code as well: contrast was not written, so 0.3
    // is not taken for it.
    EXPECT_FALSE(controller->tookLevel(VCP::brightness, 0.6));
    EXPECT_FALSE(controller->tookLevel(VCP::contrast, 0.3));

    // The newer level's turn comes past the bound: the older one is still what the display holds.
    controller->windDown(platform.clock().monotonic());
    // The bound was set to the present moment, so this write finds no time left. It fails without
    // displacing 0.3 as the newest level the link took.
    EXPECT_FALSE(QCoro::waitFor(controller->setBrightness(0.6)));
    EXPECT_FALSE(controller->tookLevel(VCP::brightness, 0.6));
    EXPECT_TRUE(controller->tookLevel(VCP::brightness, 0.3));
    // Lifts the bound, after which 0.6 is taken and 0.3 no longer counts.
    controller->resume();
    ASSERT_TRUE(QCoro::waitFor(controller->setBrightness(0.6)));
    EXPECT_TRUE(controller->tookLevel(VCP::brightness, 0.6));
    EXPECT_FALSE(controller->tookLevel(VCP::brightness, 0.3));
}

// A read turned away on the way out says nothing of the display: the capability stays as it was, and the
// next measurement after the way out asks the monitor.
TEST_F(DisplayControllerTest, AReadTurnedAwayOnTheWayOutChangesNoCapability)
{
    auto controller = monitorController();
    ASSERT_EQ(QCoro::waitFor(controller->refreshCapability()).state, State::full);
    monitor->clearLog();
    // The bound is as far off as it can be, so lack of time is not what stops the read: winding
    // down turns reads away by itself.
    controller->windDown(Clock::Duration::max());
    // Without this the refresh would have no reason to measure, and the empty log would prove
    // nothing.
    controller->invalidateCapability();
    EXPECT_EQ(QCoro::waitFor(controller->refreshCapability()).state, State::full);
    EXPECT_EQ(controller->capability().state, State::full);
    EXPECT_TRUE(traffic().empty());

    controller->resume();
    // The refresh that was turned away did not use up the invalidation, so this one still
    // measures, with a single request.
    EXPECT_EQ(QCoro::waitFor(controller->refreshCapability()).state, State::full);
    EXPECT_EQ(reads(*monitor, 0x10), 1u) << "measured after the way out, not taken from it";
}

} // namespace
