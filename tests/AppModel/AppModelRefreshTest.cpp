/*
 * Checks how the app model's refresh finds displays, reads their levels and decides between the
 * reading and the saved level. Tests change the simulated platform, run a refresh and compare
 * rows, settings, logged events and the requests the monitors received. A monitor's gate, once
 * closed, holds its bus, so a refresh can be kept under way while a drag, a replug or another
 * refresh comes in. A task returned by the model starts at the call and is waited for after the
 * gate opens; waiting sooner would hang.
 */
#include "AppModelFixture.h"

namespace Lumivane::Testing {
namespace {

using State = Capability::State;
using RefreshTest = AppModelTest;

// Gives the row names in order, so that one comparison checks both which displays are there and
// how they are sorted.
std::vector<QString> names(const std::vector<DisplayRow>& rows)
{
    std::vector<QString> found;
    for (const DisplayRow& row : rows)
        found.push_back(row.name());
    return found;
}

// The panel is added first but its row comes last, while the "probed" events keep the order of
// adding. The two orders are checked apart for that reason.
TEST_F(RefreshTest, ExternalsComeFirstInListOrderAndEachIsProbed)
{
    addPanel(10, 0.7f);
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"));
    refresh();

    const std::vector<DisplayRow>& rows = model().rows();
    EXPECT_EQ(names(rows),
        (std::vector<QString> {
            QStringLiteral("Monitor A"), QStringLiteral("Monitor B"), QStringLiteral("Built-in Screen") }));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].capability.state, State::full);
    EXPECT_EQ(rows[0].brightness, 0.5);
    EXPECT_EQ(rows[0].contrast, 0.75);
    EXPECT_EQ(rows[0].volume, 0.3);
    EXPECT_EQ(rows[2].capability.state, State::builtIn);
    // The panel's level is a float, and 0.7f is not exactly the double 0.7, so a small difference
    // is allowed. A missing level turns into -1 and fails.
    EXPECT_NEAR(rows[2].brightness.value_or(-1), 0.7, 1e-6);
    EXPECT_EQ(model().rowModel()->rowCount(), 3);
    EXPECT_TRUE(model().lastRefresh());

    // "probed" in the registry's order, once per display.
    const std::vector<QJsonObject> probed = events(QStringLiteral("probed"));
    ASSERT_EQ(probed.size(), 3u);
    EXPECT_EQ(probed[0].value(QStringLiteral("state")).toString(), QStringLiteral("builtIn"));
    EXPECT_EQ(probed[0].value(QStringLiteral("route")).toString(), QStringLiteral("none"));
    EXPECT_EQ(probed[1].value(QStringLiteral("display")).toString(), QStringLiteral("Monitor A"));
    EXPECT_EQ(probed[1].value(QStringLiteral("state")).toString(), QStringLiteral("full"));
    EXPECT_EQ(probed[1].value(QStringLiteral("route")).toString(), QStringLiteral("direct"));
    EXPECT_EQ(probed[2].value(QStringLiteral("key")).toString(), keyOf(modelB));

    // Names are saved on every refresh; the first refresh logs no connections.
    EXPECT_EQ(model().settings().settings(keyOf(modelA)).name, QStringLiteral("Monitor A"));
    EXPECT_TRUE(activityEntries().empty());
}

TEST_F(RefreshTest, DisplaysAreMeasuredSideBySideAndReportedInListOrder)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"));
    // A's bus is held: B is measured in full meanwhile, so the two are not measured one after another.
    gates[1]->close();
    // The task runs up to its first wait as soon as it is called, so the refresh is already under
    // way when runUntil starts to handle events.
    QCoro::Task<> running = model().refresh(false, true);
    // Three requests of two writes and a read: the measuring read is the brightness reading.
    ASSERT_TRUE(runUntil([&] { return monitors[2]->log().size() >= 9; }));
    // The closed gate holds requests before they reach the monitor's log, so an empty log shows
    // that A was not yet measured when B was done.
    EXPECT_TRUE(monitors[1]->log().empty());
    gates[1]->open();
    QCoro::waitFor(running);

    // B finished first, yet A is reported first: the events follow the list and not the order in
    // which the answers came.
    const std::vector<QJsonObject> probed = events(QStringLiteral("probed"));
    ASSERT_EQ(probed.size(), 2u);
    EXPECT_EQ(probed[0].value(QStringLiteral("display")).toString(), QStringLiteral("Monitor A"));
    EXPECT_EQ(probed[1].value(QStringLiteral("display")).toString(), QStringLiteral("Monitor B"));
    EXPECT_EQ(names(model().rows()),
        (std::vector<QString> { QStringLiteral("Monitor A"), QStringLiteral("Monitor B") }));
    // Nothing was saved for either monitor, so their readings of 0.5 were adopted.
    EXPECT_EQ(model().settings().settings(keyOf(modelA)).brightness, 0.5);
    EXPECT_EQ(model().settings().settings(keyOf(modelB)).brightness, 0.5);
}

// Refreshes asked for during a run are merged into one that follows it. The merged run must keep
// the recheck's reconnect although the plain request came last.
TEST_F(RefreshTest, ARecheckQueuedBehindAPlainRefreshStillReconnects)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    // The port's bus now leads to another monitor object; only a reconnect talks to it.
    const QString path = monitors[1]->id();
    auto moved = std::make_shared<SimulatedMonitor>(platform.clock(), path);
    // 80 of 100 is a level of 0.8, which the old monitor object does not show, so the row tells
    // which of the two was read.
    moved->setFeature(0x10, { 80, 100, 0 });
    platform.simulatedAVServices().removeService(path);
    platform.simulatedAVServices().addService({ path, moved, std::nullopt });

    // While one run waits on the old bus, a recheck and then a plain refresh are asked for.
    gates[1]->close();
    QCoro::Task<> running = model().refresh(false, true);
    ASSERT_TRUE(runUntil([&] { return gates[1]->waiting() > 0; }));
    // The first argument asks for a reconnect and the second for adopting readings; the plain
    // refresh after it differs only in the first.
    QCoro::Task<> recheck = model().refresh(true, true);
    QCoro::Task<> plain = model().refresh(false, true);
    gates[1]->open();
    QCoro::waitFor(running);
    QCoro::waitFor(recheck);
    QCoro::waitFor(plain);

    EXPECT_FALSE(moved->log().empty());
    ASSERT_EQ(model().rows().size(), 1u);
    EXPECT_EQ(model().rows()[0].brightness, 0.8);
}

TEST_F(RefreshTest, NoDisplaysStillEndsTheRefresh)
{
    refresh();
    EXPECT_TRUE(model().rows().empty());
    EXPECT_TRUE(model().lastRefresh());
}

TEST_F(RefreshTest, AMonitorReplugggedIntoAnotherPortGetsANewControllerAndItsSavedLevels)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"));
    refresh();
    const DisplayController* before = model().controller(keyOf(modelA));
    // This saves 0.3 for the monitor, the level the replug has to bring back.
    QCoro::waitFor(model().setBrightness(0.3, keyOf(modelA), false, false, false));

    unplug(1);
    refresh();
    EXPECT_EQ(model().rows().size(), 1u);
    EXPECT_EQ(model().controller(keyOf(modelA)), before) << "an unplugged display keeps its controller";

    // Back on another port under another number, showing 0.8 now.
    const auto monitor = addMonitor(3, QStringLiteral("DP-3"), modelA, QStringLiteral("Monitor A"));
    monitor->setFeature(0x10, { 80, 100, 0 });
    refresh();
    ASSERT_EQ(model().rows().size(), 2u);
    const DisplayController* after = model().controller(keyOf(modelA));
    EXPECT_NE(after, before);
    EXPECT_EQ(after->cgID(), 3u);
    // Its saved level went back on and was not replaced by the reading.
    EXPECT_EQ(setValues(*monitor, 0x10), std::vector<std::uint16_t> { 30 });
    // Monitor A was added again after B, so it is now the second row.
    EXPECT_EQ(model().rows()[1].brightness, 0.3);
    EXPECT_EQ(model().settings().settings(keyOf(modelA)).brightness, 0.3);
    ASSERT_EQ(events(QStringLiteral("restored-after-replug")).size(), 1u);

    // The entries must tell the story in order: the level was set, the display left, the display
    // came. B stayed connected and adds nothing.
    const std::vector<ActivityEntry> entries = activityEntries();
    std::vector<ActivityKind> kinds;
    for (const ActivityEntry& entry : entries)
        kinds.push_back(entry.kind);
    EXPECT_EQ(kinds,
        (std::vector<ActivityKind> {
            ActivityKind::brightness, ActivityKind::displayDisconnected, ActivityKind::displayConnected }));
}

// A model that goes after its event loop has ended (at quit) takes the controllers a refresh replaced
// with it, so that no session's thread outlives the platform.
TEST_F(RefreshTest, AControllerAReplugReplacedGoesWithTheModel)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    // The pointer becomes null when the controller is destroyed, which lets the test see the
    // moment without owning it.
    const QPointer<DisplayController> replaced = model().controller(keyOf(modelA));
    unplug(1);
    addMonitor(3, QStringLiteral("DP-3"), modelA, QStringLiteral("Monitor A"));

    // The controller is replaced before the refresh first waits; no event is handled after it.
    QCoro::Task<> running = model().refresh(false, true);
    ASSERT_TRUE(replaced);
    ASSERT_NE(model().controller(keyOf(modelA)), replaced.data());
    // Destroys the model with no event handled since the replacement, so a deletion left to the
    // event loop would not have happened yet.
    restartModel();
    EXPECT_FALSE(replaced);
    // Gone already unless the check failed; then it goes now, before the platform it was given.
    delete replaced.data();
    // The refresh lost its model halfway, but its task must still come to an end or this wait
    // would not return.
    QCoro::waitFor(std::move(running));
}

// The first refresh makes the next one see Monitor B as newly connected. With no saved level there
// is nothing to put back, so neither a write nor a restore event may follow.
TEST_F(RefreshTest, ANewMonitorWithNothingSavedIsNotReportedAsRestored)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    const auto monitor = addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"));
    refresh();
    EXPECT_TRUE(setValues(*monitor, 0x10).empty());
    EXPECT_TRUE(events(QStringLiteral("restored-after-replug")).empty());
    // Its readings were not adopted either: the replug restore owns a display that came back.
    EXPECT_FALSE(model().settings().settings(keyOf(modelB)).brightness);
}

// With restoreAfterWake off, a monitor that returns is treated like one that never left: its 80 of
// 100 is saved as 0.8 and nothing is written to it.
TEST_F(RefreshTest, WithoutReplugRestoreAReturningMonitorsReadingIsAdopted)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"));
    refresh();
    LumivaneSettings settings = model().settings();
    settings.restoreAfterWake = false;
    model().setSettings(settings);
    unplug(1);
    refresh();
    const auto monitor = monitors[1];
    monitor->setFeature(0x10, { 80, 100, 0 });
    // Only writes made after the return count, so the requests of the earlier refreshes are
    // dropped.
    monitor->clearLog();
    replug(1, QStringLiteral("Monitor A"));
    refresh();
    EXPECT_TRUE(setValues(*monitor, 0x10).empty());
    EXPECT_EQ(model().settings().settings(keyOf(modelA)).brightness, 0.8);
    EXPECT_TRUE(events(QStringLiteral("restored-after-replug")).empty());
}

// With the only monitor gone the refresh sees an empty list. It must still note the absence, or
// the return would look like a plain refresh and the 0.8 would replace the saved 0.3.
TEST_F(RefreshTest, TheOnlyMonitorBackAfterLeavingGetsItsSavedLevels)
{
    const auto monitor = addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    QCoro::waitFor(model().setBrightness(0.3, keyOf(modelA), false, false, false));
    unplug(1);
    refresh();
    ASSERT_TRUE(model().rows().empty());

    // Back (powered off and on, say), showing a level of its own.
    monitor->setFeature(0x10, { 80, 100, 0 });
    monitor->clearLog();
    replug(1, QStringLiteral("Monitor A"));
    refresh();
    EXPECT_EQ(setValues(*monitor, 0x10), std::vector<std::uint16_t> { 30 });
    ASSERT_EQ(model().rows().size(), 1u);
    EXPECT_EQ(model().rows()[0].brightness, 0.3);
    EXPECT_EQ(model().settings().settings(keyOf(modelA)).brightness, 0.3);
    EXPECT_EQ(events(QStringLiteral("restored-after-replug")).size(), 1u);
    // A later refresh adopts readings again. The monitor now shows the restored 30 of 100, so the
    // saved level stays at 0.3.
    refresh();
    EXPECT_EQ(model().settings().settings(keyOf(modelA)).brightness, 0.3);
}

// One row of the adoption table: the brightness saved beforehand, what the monitor answers,
// whether readings are to be adopted, and the brightness expected in the settings afterwards. A
// reading begins with the current value and the maximum.
struct AdoptionCase
{
    const char* name;
    std::optional<double> saved;
    SimulatedMonitor::Feature reading;
    SimulatedMonitor::Fault fault;
    bool adoptReadings;
    std::optional<double> stored;
};

void PrintTo(const AdoptionCase& c, std::ostream* out)
{
    *out << c.name;
}

class AdoptionTest : public AppModelTest, public testing::WithParamInterface<AdoptionCase>
{
};

// This is the first refresh the model sees, so the monitor is not taken for a replugged one and
// the saved level is not put back. The name is saved in each case, even where the reading is not.
TEST_P(AdoptionTest, StoresOnlyReadingsThatDifferFromAFullDisplay)
{
    const AdoptionCase& c = GetParam();
    const auto monitor = addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    monitor->setFeature(0x10, c.reading);
    monitor->setFault(c.fault);
    LumivaneSettings settings = model().settings();
    settings.update(keyOf(modelA), [&](DisplaySettings& s) { s.brightness = c.saved; });
    model().setSettings(settings);
    refresh(false, c.adoptReadings);
    EXPECT_EQ(model().settings().settings(keyOf(modelA)).brightness, c.stored);
    EXPECT_EQ(model().settings().settings(keyOf(modelA)).name, QStringLiteral("Monitor A"));
}

// The first two rows mark the tolerance: 51 of 100 is 0.51, off by 0.01 from the saved 0.5, and is
// stored; 503 of 1000 is 0.503, off by 0.003, and is ignored so that rounding on the monitor
// doesn't shift the saved level. In the last row the monitor takes writes but gives no reading to
// rely on.
INSTANTIATE_TEST_SUITE_P(Table, AdoptionTest,
    testing::Values(
        AdoptionCase { "differs", 0.5, { 51, 100, 0 }, SimulatedMonitor::Fault::None, true, 0.51 },
        AdoptionCase { "within", 0.5, { 503, 1000, 0 }, SimulatedMonitor::Fault::None, true, 0.5 },
        AdoptionCase {
            "nothingSaved", std::nullopt, { 40, 100, 0 }, SimulatedMonitor::Fault::None, true, 0.4 },
        AdoptionCase { "notAsked", 0.5, { 80, 100, 0 }, SimulatedMonitor::Fault::None, false, 0.5 },
        AdoptionCase { "writeOnly", 0.5, { 80, 100, 0 }, SimulatedMonitor::Fault::WriteOnly, true, 0.5 }),
    [](const testing::TestParamInfo<AdoptionCase>& info) { return std::string(info.param.name); });

TEST_F(RefreshTest, TheBuiltInPanelsLevelIsNeverAdopted)
{
    addPanel(10, 0.7f);
    LumivaneSettings settings = model().settings();
    // Built by hand because the settings are filled before the first refresh. It has to equal the
    // key of the fixture's panel; with another key the saved 0.3 would stay untouched whatever the
    // refresh did.
    const QString key = DisplayIdentity { 0x09E5, 0x0771, 0, {}, true, 0 }.key();
    settings.update(key, [](DisplaySettings& s) { s.brightness = 0.3; });
    model().setSettings(settings);
    refresh();
    EXPECT_EQ(model().settings().settings(key).brightness, 0.3);
}

// A refresh reads first and applies its results at the end. A level dragged in between is newer
// than the reading of 0.6, which must not overwrite it in the row or in the settings.
TEST_F(RefreshTest, ADragDuringTheRefreshWinsOverTheReading)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"));
    refresh();
    monitors[1]->setFeature(0x10, { 60, 100, 0 });
    // Monitor B's bus is held, so the refresh is still measuring after A has been read.
    gates[2]->close();
    // Reading the three levels adds nine log entries, two writes and a read for each. Once they
    // are there, A has been read with 0.6 and the drag surely comes after the reading.
    const std::size_t readsBefore = monitors[1]->log().size();
    QCoro::Task<> running = model().refresh(false, true);
    ASSERT_TRUE(
        runUntil([&] { return monitors[1]->log().size() >= readsBefore + 9 && gates[2]->waiting() > 0; }));
    model().drag(PresetLevel::brightness, 0.2, keyOf(modelA), false, false);
    // The drag's write is finished before the refresh goes on, so the refresh can't recognise it
    // by a level still waiting.
    ASSERT_TRUE(runUntil([&] { return model().drainingLevels().empty(); }));
    gates[2]->open();
    QCoro::waitFor(running);

    EXPECT_EQ(model().rows()[0].brightness, 0.2);
    EXPECT_EQ(model().settings().settings(keyOf(modelA)).brightness, 0.2);
}

// Three requests overlap while A moves to another port. Each change has to be logged once and the
// saved level restored once, however many refreshes were asked for.
TEST_F(RefreshTest, OverlappingRefreshesRunOneAfterAnotherAndLogOnce)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"));
    refresh();
    unplug(1);
    // B's bus is held so that the first refresh is still running when the others are asked for.
    gates[2]->close();
    QCoro::Task<> first = model().refresh(false, true);
    ASSERT_TRUE(runUntil([&] { return gates[2]->waiting() > 0; }));
    const auto monitor = addMonitor(3, QStringLiteral("DP-3"), modelA, QStringLiteral("Monitor A"));
    // Showing another level than the saved one, so that putting it back takes a write.
    monitor->setFeature(0x10, { 80, 100, 0 });
    QCoro::Task<> second = model().refresh(false, true);
    // This request does not adopt readings while the one before it does; the two are still served
    // by a single run.
    QCoro::Task<> third = model().refresh(false, false);
    gates[2]->open();
    QCoro::waitFor(first);
    QCoro::waitFor(second);
    QCoro::waitFor(third);

    // Three refreshes asked for, two run: the ones asked for while the first ran became one.
    EXPECT_EQ(events(QStringLiteral("probed")).size(), 2u + 1u + 2u);
    EXPECT_EQ(model().rows().size(), 2u);
    EXPECT_EQ(setValues(*monitor, 0x10).size(), 1u) << "the replugged display is restored once";
    EXPECT_EQ(events(QStringLiteral("restored-after-replug")).size(), 1u);
    int connected = 0;
    int disconnected = 0;
    for (const ActivityEntry& entry : activityEntries()) {
        // A comparison adds 1 when it is true and 0 otherwise, so these two lines count the
        // entries of each kind.
        connected += entry.kind == ActivityKind::displayConnected;
        disconnected += entry.kind == ActivityKind::displayDisconnected;
    }
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(disconnected, 1);
}

// Both runs can be over before the first waiter gets its turn. Each waiter must still find that
// its own run has ended, and not wait for one that is gone.
TEST_F(RefreshTest, AWaiterOutlivesRunsThatEndBeforeItResumes)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    gates[1]->close();
    QCoro::Task<> first = model().refresh(false, true);
    ASSERT_TRUE(runUntil([&] { return gates[1]->waiting() > 0; }));
    // The run queued meanwhile finds nothing to measure, so it ends right after the first.
    unplug(1);
    QCoro::Task<> second = model().refresh(false, true);
    gates[1]->open();
    QCoro::waitFor(first);
    QCoro::waitFor(second);
    // Gives anything still queued by the finished runs a chance to execute while the test can
    // notice it.
    pumpEvents(20);
    EXPECT_TRUE(model().rows().empty());
}

TEST_F(RefreshTest, AStreamedDisplayLosesSoftwareDimming)
{
    platform.simulatedDisplayList().addDisplay(
        { 7, 0, false, {}, {}, DisplayNumbers { 0x12345, 0x20000, 0 } });
    refresh();
    ASSERT_EQ(model().rows().size(), 1u);
    // A row's id is also the key its settings are stored under, so the test needn't build the key
    // itself.
    const QString key = model().rows()[0].id();
    LumivaneSettings settings = model().settings();
    settings.update(key, [](DisplaySettings& s) { s.allowSoftwareDimming = true; });
    model().setSettings(settings);
    // The permission was put straight into the settings; the refresh is what takes it away again
    // for this kind of display.
    refresh();
    EXPECT_FALSE(model().settings().settings(key).allowSoftwareDimming);
}

// The Get VCP Feature requests a monitor was sent for each code since its log was last cleared.
std::map<std::uint8_t, int> readsByCode(const SimulatedMonitor& monitor)
{
    std::map<std::uint8_t, int> reads;
    // Codes that were not asked for are absent from the map, so comparing it with a full list also
    // rules out extra reads.
    for (const MonitorRequest& request : monitorRequests(monitor.log())) {
        if (request.opcode == 0x01)
            ++reads[request.code];
    }
    return reads;
}

// refreshOrJoin waits for the run under way instead of queueing another. A plain refresh at that
// point would read each level a second time and the counts would be 2.
TEST_F(RefreshTest, TheFirstLaunchReadsEachLevelOnce)
{
    const auto monitor = addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    // The launch's refresh is under way when the walkthrough opens and asks for the displays.
    gates[1]->close();
    QCoro::Task<> launch = model().refresh(false, true);
    ASSERT_TRUE(runUntil([&] { return gates[1]->waiting() > 0; }));
    QCoro::Task<> walkthrough = model().refreshOrJoin(false, true);
    gates[1]->open();
    QCoro::waitFor(launch);
    QCoro::waitFor(walkthrough);
    EXPECT_EQ(readsByCode(*monitor), (std::map<std::uint8_t, int> { { 0x10, 1 }, { 0x12, 1 }, { 0x62, 1 } }));

    // With no run under way it refreshes.
    monitor->clearLog();
    QCoro::waitFor(model().refreshOrJoin(false, true));
    EXPECT_EQ(readsByCode(*monitor), (std::map<std::uint8_t, int> { { 0x10, 1 }, { 0x12, 1 }, { 0x62, 1 } }));
}

// Asking for a feature the monitor lacks costs time on the bus, so the lack found by the first
// refresh has to be remembered even through a recheck.
TEST_F(RefreshTest, ARecheckDoesNotAskAgainForWhatTheMonitorLacks)
{
    const auto monitor = addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    monitor->removeFeature(0x62);
    refresh();
    // Makes sure that volume was asked for at least once; the exact count is left open. Without
    // this, the missing reads below would prove nothing.
    ASSERT_GT(readsByCode(*monitor)[0x62], 0);
    // Two rounds, because the first recheck could itself forget the lack and only the second would
    // then ask again.
    for (int recheck = 0; recheck < 2; ++recheck) {
        monitor->clearLog();
        QCoro::waitFor(model().recheck(true));
        EXPECT_EQ(readsByCode(*monitor), (std::map<std::uint8_t, int> { { 0x10, 1 }, { 0x12, 1 } }))
            << "recheck " << recheck;
    }
}

// Both monitors answer at first and then fail in different ways, one with null messages and one
// with bad checksums. An ordinary refresh must not keep showing the old capability; it has to
// reach the same result as a full recheck.
TEST_F(RefreshTest, AMonitorThatStopsAnsweringShowsOnTheNextRefreshWhatARecheckWould)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Null replies"));
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Garbled replies"));
    refresh();
    ASSERT_EQ(model().rows().size(), 2u);
    for (const DisplayRow& row : model().rows())
        ASSERT_EQ(row.capability.state, State::full);

    monitors[1]->setFault(SimulatedMonitor::Fault::NullMessage);
    monitors[2]->setFault(SimulatedMonitor::Fault::BadChecksum);
    // The panel opens.
    refresh();
    // A copy, because the recheck below replaces the model's rows.
    const std::vector<DisplayRow> opened = model().rows();
    QCoro::waitFor(model().recheck(true));
    ASSERT_EQ(model().rows().size(), opened.size());
    for (std::size_t i = 0; i < opened.size(); ++i) {
        SCOPED_TRACE(opened[i].name().toStdString());
        // Without this check the test would also pass if both the refresh and the recheck had left
        // the old state in place.
        EXPECT_NE(opened[i].capability.state, State::full);
        EXPECT_EQ(opened[i].capability, model().rows()[i].capability);
        EXPECT_EQ(opened[i].brightness, model().rows()[i].brightness);
        EXPECT_EQ(opened[i].contrast, model().rows()[i].contrast);
        EXPECT_EQ(opened[i].volume, model().rows()[i].volume);
    }
}

} // namespace
} // namespace Lumivane::Testing
