#include "AppModelFixture.h"
#include "DisplayEngine/DDCSession.h"
#include "Platform/StartTask.h"

#include <QDir>
#include <thread>

namespace Lumivane::Testing {
namespace {

using SavingTest = AppModelTest;

// A monitor's bus that takes its time on the clock and that a test can hold: a read or a write takes its
// time, held halfway while that kind is held, as a monitor that stretches the clock does; a write reaches
// the monitor at its end.
class SlowLink final : public I2CLink
{
public:
    enum class Hold
    {
        nothing,
        reads,
        writes,
    };

    SlowLink(std::shared_ptr<SimulatedMonitor> monitor, Clock& clock)
        : m_monitor(std::move(monitor))
        , m_clock(clock)
    { }

    QString id() const override { return m_monitor->id(); }
    std::int32_t write(std::uint32_t chip, std::uint8_t dataAddress, const QByteArray& bytes) override
    {
        const Clock::Duration half = writeTime() / 2;
        m_clock.sleepFor(half);
        pass(Hold::writes);
        m_clock.sleepFor(half);
        return m_monitor->write(chip, dataAddress, bytes);
    }
    I2CReadResult read(std::uint32_t chip, int count) override
    {
        const Clock::Duration half = readTime() / 2;
        m_clock.sleepFor(half);
        pass(Hold::reads);
        m_clock.sleepFor(half);
        return m_monitor->read(chip, count);
    }

    void setReadTime(Clock::Duration time)
    {
        std::lock_guard lock(m_mutex);
        m_readTime = time;
    }
    void setWriteTime(Clock::Duration time)
    {
        std::lock_guard lock(m_mutex);
        m_writeTime = time;
    }
    void hold(Hold what)
    {
        std::lock_guard lock(m_mutex);
        m_hold = what;
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_hold = Hold::nothing;
        }
        m_changed.notify_all();
    }
    // Transfers being held.
    int held() const
    {
        std::lock_guard lock(m_mutex);
        return m_held;
    }

private:
    Clock::Duration readTime() const
    {
        std::lock_guard lock(m_mutex);
        return m_readTime;
    }
    Clock::Duration writeTime() const
    {
        std::lock_guard lock(m_mutex);
        return m_writeTime;
    }
    void pass(Hold kind)
    {
        std::unique_lock lock(m_mutex);
        ++m_held;
        m_changed.wait(lock, [&] { return m_hold != kind; });
        --m_held;
    }

    const std::shared_ptr<SimulatedMonitor> m_monitor;
    Clock& m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Clock::Duration m_readTime {};
    Clock::Duration m_writeTime {};
    Hold m_hold = Hold::nothing;
    int m_held = 0;
};

class WayOutTest : public AppModelTest
{
protected:
    // An external monitor, answering everything, on a slow link.
    std::shared_ptr<SlowLink> addSlowMonitor(
        std::uint32_t number, const QString& connector, std::uint16_t model)
    {
        const QString path = QStringLiteral("/sys/class/drm/card0-") + connector;
        const QString name = QStringLiteral("Monitor ") + connector;
        const QByteArray edid = SimulatedEDID::make(0x10AC, model, 0x1000 + model, name);
        auto monitor = std::make_shared<SimulatedMonitor>(platform.clock(), path);
        monitor->setMinimumReplyDelay(40ms);
        auto link = std::make_shared<SlowLink>(monitor, platform.clock());
        platform.simulatedDisplayList().addDisplay({ number, 0, false, path, edid, std::nullopt });
        platform.simulatedDisplayList().setLinkEDID(path, edid);
        platform.simulatedAVServices().addService({ path, link, std::nullopt });
        platform.simulatedGammaTables().addDisplay(number, {});
        platform.simulatedScreens().setScreen({ number, name, {}, false });
        monitors[number] = monitor;
        return link;
    }

    // Lets the held link go from a thread of its own once the session stops taking writes: the test's own
    // thread is inside the way out by then.
    static std::thread releaseWhenClosing(SlowLink& link, const DDCSession& session)
    {
        return std::thread([&link, &session] {
            while (session.takesWrites())
                std::this_thread::yield();
            link.release();
        });
    }
};

TEST_F(SavingTest, TheProblemOfAFileLastsUntilThatFileSaves)
{
    AppModel& m = model();
    // A folder where the file should be: no user, not even root, can replace it.
    ASSERT_TRUE(QDir(support.path()).mkdir(QStringLiteral("settings.json")));
    m.saveSettings();
    ASSERT_TRUE(m.saveProblem());
    EXPECT_TRUE(m.saveProblem()->startsWith(QStringLiteral("Lumivane couldn't save your settings: ")));
    const std::vector<QJsonObject> failed = events(QStringLiteral("save-failed"));
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].value(QStringLiteral("file")).toString(), QStringLiteral("settings"));
    EXPECT_FALSE(failed[0].value(QStringLiteral("error")).toString().isEmpty());

    // Another file saving does not hide that the settings are still not saved.
    m.savePresets();
    ASSERT_TRUE(m.saveProblem());
    EXPECT_TRUE(m.saveProblem()->contains(QStringLiteral("your settings")));

    ASSERT_TRUE(QDir(support.path()).mkdir(QStringLiteral("schedules.json")));
    m.saveSchedules();
    EXPECT_TRUE(m.saveProblem()->contains(QStringLiteral("your schedules")));

    ASSERT_TRUE(QDir(support.path()).rmdir(QStringLiteral("schedules.json")));
    m.saveSchedules();
    EXPECT_TRUE(m.saveProblem()->contains(QStringLiteral("your settings")));

    ASSERT_TRUE(QDir(support.path()).rmdir(QStringLiteral("settings.json")));
    m.saveSettings();
    EXPECT_FALSE(m.saveProblem());
}

TEST_F(SavingTest, AnUnwritableSupportFolderIsReported)
{
    // The support folder lies under a plain file, so it cannot be made.
    writeFile(support.filePath(QStringLiteral("plain")), "x");
    qputenv("LUMIVANE_SUPPORT_DIR", support.filePath(QStringLiteral("plain/Lumivane")).toUtf8());
    AppModel& m = model();
    m.addSchedule(Schedule());
    EXPECT_EQ(m.schedules().size(), 1u);
    ASSERT_TRUE(m.saveProblem());
    EXPECT_TRUE(m.saveProblem()->startsWith(QStringLiteral("Lumivane couldn't save your schedules: ")));
}

TEST_F(SavingTest, AddingAScheduleSavesAndPostsEvenWhenTheSaveFails)
{
    int posted = 0;
    QObject::connect(&notifications, &Notifications::posted,
        [&](const QString& name) { posted += name == Notifications::schedulesChanged; });
    AppModel& m = model();
    ASSERT_TRUE(QDir(support.path()).mkdir(QStringLiteral("schedules.json")));
    m.addSchedule(Schedule());
    QCoreApplication::processEvents();
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(model().saveProblem());
}

TEST_F(SavingTest, LogSettingsReachTheLockAndTheLog)
{
    LumivaneSettings settings;
    settings.displayLogUnlockMinutes = 15;
    settings.displayLogLocked = false;
    settings.displayLogKeepDays = 7;
    AppModel::applyLog(settings, lock, activity, platform.clock().wallTime());
    EXPECT_EQ(lock.grace(), 900.0);
    EXPECT_FALSE(lock.required());
    EXPECT_EQ(activity.keepDays(), 7);
    QThreadPool::globalInstance()->waitForDone();

    settings.displayLogLocked = true;
    AppModel::applyLog(settings, lock, activity, platform.clock().wallTime());
    EXPECT_TRUE(lock.required());
    EXPECT_FALSE(lock.isUnlocked());
}

TEST_F(SavingTest, WhatWaitsForAPauseIsWrittenOnTheWayOut)
{
    AudioDeviceInfo speakers;
    speakers.id = 1;
    speakers.name = QStringLiteral("Speakers");
    speakers.volume = 0.5;
    speakers.volumeSettable = true;
    platform.simulatedAudio().putDevice(speakers);
    platform.simulatedAudio().putDefault(1, true);
    addPanel(9, 0.5f);
    addMonitor(1, QStringLiteral("DP-1"), 0xA001, QStringLiteral("Monitor A"));
    refresh();
    const QString panel = DisplayIdentity { 0x09E5, 0x0771, 0, {}, true, 0 }.key();
    const QString monitor = keyOf(0xA001);
    ASSERT_TRUE(runUntil([&] { return model().outputs().size() == 1; }));
    platform.virtualClock().setAutoAdvance(false);

    // An outside change and the extra amount are saved after a pause, the volume entry written after one.
    platform.simulatedBacklight().changeFromOutside(9, 0.3f);
    ASSERT_TRUE(runUntil(
        [&] { return std::abs(model().settings().settings(panel).brightness.value_or(0) - 0.3) < 1e-6; }));
    model().setExtraAmount(0.6, monitor, false);
    ASSERT_TRUE(model().setVolume(0.2, model().outputs().front()));
    pumpEvents(30);

    model().finishPendingWrites();
    const std::vector<ActivityEntry> entries = activityEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().kind, ActivityKind::volume);
    EXPECT_EQ(entries.back().to, 0.2);
    platform.virtualClock().setAutoAdvance(true);
    restartModel();
    EXPECT_NEAR(model().settings().settings(panel).brightness.value_or(0), 0.3, 1e-6);
    EXPECT_EQ(model().settings().settings(monitor).extraBrightness, 0.6);
    // Written once: the waits that were cut short write nothing more.
    pumpEvents(30);
    EXPECT_EQ(activityEntries().size(), entries.size());
}

// Quitting while a monitor that takes three seconds a transaction and garbles every reply is 1.5 s into a
// read of "Check Displays Again", with the input list and a dragged level queued behind it.
TEST_F(WayOutTest, QuittingEndsWithinTheLevelsBoundWhateverTheBusIsDoing)
{
    const auto link = addSlowMonitor(1, QStringLiteral("DP-1"), modelA);
    refresh();
    const QString key = keyOf(modelA);
    ASSERT_EQ(model().rows().at(0).capability.state, Capability::State::full);
    const std::shared_ptr<SimulatedMonitor> monitor = monitors[1];
    VirtualClock& clock = platform.virtualClock();

    link->setReadTime(3s);
    monitor->setFault(SimulatedMonitor::Fault::BadChecksum);
    link->hold(SlowLink::Hold::reads);
    startTask(&model(), [&m = model()] { return m.recheck(false); });
    ASSERT_TRUE(runUntil([&] { return link->held() == 1; }));
    startTask(&model(), [&m = model(), key] { return m.loadInputs(key, true); });
    QCoreApplication::processEvents();
    model().drag(PresetLevel::brightness, 0.3, key, false, false);
    monitor->clearLog();
    ASSERT_EQ(clock.pendingSleepers(), 0);

    // Let go once the way out waits for the level.
    QTimer::singleShot(0, &model(), [&link] { link->release(); });
    const Clock::Duration start = clock.monotonic();
    model().leave();
    const Clock::Duration took = clock.monotonic() - start;

    EXPECT_LE(took, AppModel::quitWait + 100ms);
    // The read on the wire ended; no retry and no other read went out, and the level did.
    std::vector<MonitorRequest> requests = monitorRequests(monitor->log());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].opcode, 0x03);
    EXPECT_EQ(requests[0].value, 30);
    EXPECT_FALSE(model().settings().settings(key).levelsToPutBack);
    monitor->clearLog();
    restartModel();
    EXPECT_TRUE(monitor->log().empty()) << "nothing touched the bus after the way out";
}

struct PutBackCase
{
    const char* name;
    // What is on the wire, held, when the way out begins.
    SlowLink::Hold held;
    bool marked;
};

class PutBackMarkTest : public WayOutTest, public testing::WithParamInterface<PutBackCase>
{
};

TEST_P(PutBackMarkTest, OnlyALevelThatDidNotReachItsDisplayIsPutBackNextTime)
{
    const PutBackCase& c = GetParam();
    const auto link = addSlowMonitor(1, QStringLiteral("DP-1"), modelA);
    refresh();
    const QString key = keyOf(modelA);
    ASSERT_EQ(model().rows().at(0).capability.state, Capability::State::full);

    link->hold(c.held);
    if (c.held == SlowLink::Hold::reads) {
        startTask(&model(), [&m = model(), key] { return m.loadInputs(key, true); });
        ASSERT_TRUE(runUntil([&] { return link->held() == 1; }));
    }
    model().drag(PresetLevel::brightness, 0.3, key, false, false);
    ASSERT_TRUE(runUntil([&] { return link->held() == 1; }));
    ASSERT_EQ(platform.virtualClock().pendingSleepers(), 0);

    const DDCSession& session = *model().controller(key)->session();
    std::thread releasing = releaseWhenClosing(*link, session);
    // The bound passes while the link is held; it is let go once the session closes.
    model().leave(50ms);
    releasing.join();
    EXPECT_EQ(model().settings().settings(key).levelsToPutBack, c.marked);
    EXPECT_EQ(setValues(*monitors[1], 0x10).empty(), c.marked);
    restartModel();
    EXPECT_EQ(model().settings().settings(key).levelsToPutBack, c.marked) << "as saved";
    EXPECT_EQ(model().settings().settings(key).brightness, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Quit, PutBackMarkTest,
    testing::Values(
        // The level's own write, which lands while the session closes.
        PutBackCase { "landedWhileClosing", SlowLink::Hold::writes, false },
        // A read, with the level's write queued behind it past the bound.
        PutBackCase { "neverGotItsTurn", SlowLink::Hold::reads, true }),
    [](const testing::TestParamInfo<PutBackCase>& info) { return std::string(info.param.name); });

// Quitting while a monitor that takes three seconds a bus operation has a read's request on the wire: the
// request finishes, and nothing more of the read goes out.
TEST_F(WayOutTest, AQuitMidReadPutsNothingMoreOfItOnTheWire)
{
    const auto link = addSlowMonitor(1, QStringLiteral("DP-1"), modelA);
    refresh();
    const QString key = keyOf(modelA);
    VirtualClock& clock = platform.virtualClock();
    link->setReadTime(3s);
    link->setWriteTime(3s);
    link->hold(SlowLink::Hold::writes);
    startTask(&model(), [&m = model()] { return m.recheck(false); });
    ASSERT_TRUE(runUntil([&] { return link->held() == 1; }));
    monitors[1]->clearLog();

    const DDCSession& session = *model().controller(key)->session();
    std::thread releasing = releaseWhenClosing(*link, session);
    const Clock::Duration start = clock.monotonic();
    model().leave();
    releasing.join();
    const Clock::Duration took = clock.monotonic() - start;

    // The request's first copy, held halfway, is the only bus operation.
    const std::vector<SimulatedMonitor::LogEntry> log = monitors[1]->log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, SimulatedMonitor::LogEntry::Kind::Write);
    EXPECT_LE(took, 3s);
}

// Levels whose writes take four seconds each, the first held on the wire when the way out begins, with a
// three-second bound: the first lands, anything queued behind it does not.
struct LandedCase
{
    const char* name;
    // Asked for in this order.
    std::vector<std::pair<PresetLevel, double>> asked;
    bool marked;
    std::vector<std::uint16_t> brightnessSent;
    std::vector<std::uint16_t> contrastSent;
};

void PrintTo(const LandedCase& c, std::ostream* out)
{
    *out << c.name;
}

class LandedTest : public WayOutTest, public testing::WithParamInterface<LandedCase>
{
};

TEST_P(LandedTest, ADisplayIsMarkedUnlessTheNewestOfEachLevelAskedLanded)
{
    const LandedCase& c = GetParam();
    const auto link = addSlowMonitor(1, QStringLiteral("DP-1"), modelA);
    refresh();
    const QString key = keyOf(modelA);
    link->setWriteTime(4s);
    link->hold(SlowLink::Hold::writes);
    for (const auto& [level, value] : c.asked) {
        model().drag(level, value, key, false, false);
        ASSERT_TRUE(runUntil([&] { return link->held() == 1; }));
    }

    QTimer::singleShot(0, &model(), [&link] { link->release(); });
    model().leave();
    EXPECT_EQ(setValues(*monitors[1], 0x10), c.brightnessSent);
    EXPECT_EQ(setValues(*monitors[1], 0x12), c.contrastSent);
    EXPECT_EQ(model().settings().settings(key).levelsToPutBack, c.marked);
}

INSTANTIATE_TEST_SUITE_P(Quit, LandedTest,
    testing::Values(
        LandedCase { "everyLevelLanded", { { PresetLevel::brightness, 0.3 } }, false, { 30 }, {} },
        LandedCase { "anOlderLevelLanded",
            { { PresetLevel::brightness, 0.3 }, { PresetLevel::brightness, 0.6 } }, true, { 30 }, {} },
        LandedCase { "oneLevelLandedAnotherQueued",
            { { PresetLevel::brightness, 0.3 }, { PresetLevel::contrast, 0.4 } }, true, { 30 }, {} }),
    [](const testing::TestParamInfo<LandedCase>& info) { return std::string(info.param.name); });

// A logout's wait that ran out with levels still on their way, then a quit. The quit spends only what the
// wait left, unless a level was asked for since: then it has its own bound.
struct LogoutThenQuitCase
{
    const char* name;
    std::optional<double> contrastAskedSince;
    std::vector<std::uint16_t> contrastSent;
};

void PrintTo(const LogoutThenQuitCase& c, std::ostream* out)
{
    *out << c.name;
}

class LogoutThenQuitTest : public WayOutTest, public testing::WithParamInterface<LogoutThenQuitCase>
{
};

TEST_P(LogoutThenQuitTest, AQuitAfterALogoutsWaitHasAFreshBoundOnlyForANewLevel)
{
    const LogoutThenQuitCase& c = GetParam();
    const auto link = addSlowMonitor(1, QStringLiteral("DP-1"), modelA);
    refresh();
    const QString key = keyOf(modelA);
    link->hold(SlowLink::Hold::writes);
    model().drag(PresetLevel::brightness, 0.3, key, false, false);
    ASSERT_TRUE(runUntil([&] { return link->held() == 1; }));
    model().drag(PresetLevel::contrast, 0.4, key, false, false);

    model().finishPendingWrites(200ms);
    ASSERT_TRUE(model().settings().settings(key).levelsToPutBack);
    // Time goes on past what the wait left.
    platform.virtualClock().advance(1s);
    if (c.contrastAskedSince)
        model().drag(PresetLevel::contrast, *c.contrastAskedSince, key, false, false);

    QTimer::singleShot(0, &model(), [&link] { link->release(); });
    model().leave(1s);
    EXPECT_EQ(setValues(*monitors[1], 0x10), std::vector<std::uint16_t> { 30 }) << "on the wire already";
    EXPECT_EQ(setValues(*monitors[1], 0x12), c.contrastSent);
}

INSTANTIATE_TEST_SUITE_P(Quit, LogoutThenQuitTest,
    testing::Values(LogoutThenQuitCase { "nothingNew", std::nullopt, {} },
        LogoutThenQuitCase { "aNewLevel", 0.5, { 40, 50 } }),
    [](const testing::TestParamInfo<LogoutThenQuitCase>& info) { return std::string(info.param.name); });

// A logout may not end the session: once its wait is over the displays are read again.
TEST_F(SavingTest, ALogoutsWaitLeavesTheDisplaysReadable)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    model().finishPendingWrites();
    monitors[1]->setFeature(0x10, { 30, 100, 0 });
    refresh();
    ASSERT_EQ(model().rows().size(), 1u);
    EXPECT_EQ(model().rows()[0].brightness, 0.3);
    EXPECT_EQ(model().rows()[0].capability.state, Capability::State::full);
}

} // namespace
} // namespace Lumivane::Testing
