/*
 * Drives the schedule runner through virtual time and checks which presets it applies, the moment
 * it arms for and what it records. The fixture owns a clock, a fake host, an event recorder and an
 * activity log, and start() builds the runner on them. A test then advances the clock, puts the
 * machine to sleep or moves the wall time, and drains the event loop so that the runner can react.
 * An apply lasts one virtual second, which leaves room for wakes, edits and further firings to
 * arrive in the middle of it.
 */
#include "Lumivane/Scheduler.h"

#include "AppTestSupport.h"
#include "Lumivane/ScheduleHost.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/Notifications.h"
#include "Platform/Simulated/SimulatedSessionEvents.h"
#include "Platform/Simulated/SimulatedTimeEvents.h"
#include "VirtualClock.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace Lumivane {
namespace {

using namespace std::chrono_literals;
using Testing::drainEvents;
using Testing::eventNames;
using Testing::recordedEvents;

// Wednesday 4 March 2026, in UTC, which is the zone the runner is given.
QDateTime at(int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second), Qt::UTC);
}

Preset preset(const QString& name)
{
    Preset made;
    // Schedules find their preset by this ID, while the tests tell applied presets apart by name.
    made.id = QUuid::createUuid();
    made.name = name;
    return made;
}

Schedule daily(const Preset& preset, int hour, int minute = 0, std::set<int> weekdays = {})
{
    Schedule made;
    made.id = QUuid::createUuid();
    made.presetID = preset.id;
    // The trigger is given as minutes after midnight: 7:30 becomes 7 * 60 + 30 = 450.
    made.trigger = Schedule::Trigger::time(hour * 60 + minute);
    // An empty set fires on every day. Otherwise days count from 1 for Sunday to 7 for Saturday.
    made.weekdays = std::move(weekdays);
    return made;
}

// A model whose preset application takes one virtual second.
class FakeHost final : public ScheduleHost
{
public:
    explicit FakeHost(Clock& clock)
        : m_clock(clock)
    { }

    std::vector<Schedule> schedules() const override { return scheduleList; }
    std::vector<Preset> presets() const override { return presetList; }
    std::optional<SolarTimes> solarLocation() const override { return std::nullopt; }
    std::optional<QDateTime> lastRefresh() const override { return refreshed; }

    QCoro::Task<> apply(Preset applied, bool showHUD) override
    {
        // The name is noted before the wait and the HUD counted after it, so `started` shows
        // applies that have begun and `shownOnScreen` those that have ended.
        started.append(applied.name);
        co_await m_clock.sleep(1s);
        if (showHUD)
            ++shownOnScreen;
    }

    std::vector<Schedule> scheduleList;
    std::vector<Preset> presetList;
    // A refresh that has already happened lets a launch catch up at once. Tests of the launch wait
    // reset this before start().
    std::optional<QDateTime> refreshed = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    QStringList started;
    int shownOnScreen = 0;

private:
    Clock& m_clock;
};

// The runner looks at the schedules, the wall time and the checked file as soon as it starts, so a
// test that depends on them sets them before calling start().
class SchedulerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Time now stands still between calls to advance(), which lets a test look at the state
        // one millisecond before a firing.
        clock.setAutoAdvance(false);
        host.presetList = { day, evening, night };
    }

    // Waits that were replaced end at their next slice and find the runner gone.
    void TearDown() override
    {
        scheduler.reset();
        advance(2min);
    }

    void start()
    {
        scheduler = std::make_unique<Scheduler>(host, clock,
            Scheduler::Services {
                recorder, activity, checkedPath(), [] { return QTimeZone::utc(); }, &notifications });
        // The runner's first pass, which loads the checked date and arms, needs the event loop to
        // turn before its results can be read.
        drainEvents();
    }

    // Moves every clock forward and lets the work it wakes run.
    void advance(Clock::Duration duration)
    {
        // The wake-ups this causes run in drainEvents(), so an apply that begins here still needs
        // a further second to end.
        clock.advance(duration);
        drainEvents();
    }

    // The machine sleeps for `duration` and wakes up; one second more lets an apply end.
    void sleepAndWake(Clock::Duration duration)
    {
        clock.suspendMachine(duration);
        scheduler->wake();
        drainEvents();
    }

    // Starts, sleeps through `duration` and lets the catch-up end: every preset applied so far.
    QStringList appliedAfterSleeping(Clock::Duration duration)
    {
        start();
        sleepAndWake(duration);
        advance(1s);
        return host.started;
    }

    // Shared by start() and the tests that write a checked date beforehand, so that the runner
    // finds what they saved.
    QString checkedPath() const { return folder.filePath(QStringLiteral("schedules-checked.json")); }

    QStringList events() { return eventNames(eventObjects()); }

    QList<QJsonObject> eventObjects() { return recordedEvents(recorder, folder.path()); }

    int scheduleMoments() const
    {
        int count = 0;
        for (const ActivityEntry& entry : activity.entries(3650, clock.wallTime()))
            count += entry.kind == ActivityKind::schedule;
        return count;
    }

    QTemporaryDir folder;
    VirtualClock clock { at(4, 22) };
    FlightRecorder recorder { clock, folder.path() };
    ActivityLog activity { folder.filePath(QStringLiteral("activity.jsonl")) };
    Notifications notifications;
    FakeHost host { clock };
    // The presets are declared after the host and do not exist yet when it is built, which is why
    // SetUp() fills its list.
    Preset day = preset(QStringLiteral("Day"));
    Preset evening = preset(QStringLiteral("Evening"));
    Preset night = preset(QStringLiteral("Night"));
    // Holds references to the members above. Being declared last, it would also be destroyed
    // first, even without the reset in TearDown().
    std::unique_ptr<Scheduler> scheduler;
};

// With no checked date on disk there is no span to search, so the 07:00 that passed earlier on the
// 4th is not caught up and the next one, on the 5th, is armed.
TEST_F(SchedulerTest, FirstLaunchArmsAtOnceAndWritesTheCheckedDate)
{
    host.scheduleList = { daily(day, 7) };
    start();
    EXPECT_FALSE(scheduler->running());
    EXPECT_EQ(scheduler->armedFor(), at(5, 7));
    // The fallback is an invalid date, which cannot equal 22:00 on the 4th, so the comparison
    // below passes only if the runner wrote the file.
    JSONStore<QDateTime> checked(
        checkedPath(), [] { return QDateTime(); }, recorder, clock);
    EXPECT_EQ(checked.load(), at(4, 22));
    EXPECT_TRUE(host.started.isEmpty());
}

TEST_F(SchedulerTest, WithNoSchedulesAnArmingStillWritesTheDateAndWaitsForNothing)
{
    start();
    EXPECT_EQ(scheduler->armedFor(), std::nullopt);
    EXPECT_EQ(clock.pendingSleepers(), 0);
    EXPECT_TRUE(QFile::exists(checkedPath()));
    EXPECT_TRUE(events().isEmpty());
}

// From 22:00 to 07:00 is nine hours. The test stops one millisecond short, then steps onto the
// moment, and the extra hour shows that the same firing does not come again.
TEST_F(SchedulerTest, TheTimerFiresOnceAtItsMomentAndReArms)
{
    // A default-constructed QLocale takes on the current default, which is kept here to be put
    // back at the end.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    host.scheduleList = { daily(day, 7) };
    start();
    advance(9h - 1ms);
    EXPECT_TRUE(host.started.isEmpty());
    advance(1ms);
    EXPECT_EQ(host.started, QStringList { QStringLiteral("Day") });
    advance(1s);
    advance(1h);
    EXPECT_EQ(host.started.size(), 1);
    EXPECT_EQ(host.shownOnScreen, 1);
    EXPECT_EQ(scheduler->armedFor(), at(6, 7));
    EXPECT_EQ(events(), QStringList { QStringLiteral("schedule-fired") });
    EXPECT_EQ(scheduleMoments(), 1);
    const QList<ActivityEntry> entries = activity.entries(3650, clock.wallTime());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().subject, QStringLiteral("Day"));
    const QString detail = entries.first().detail.value_or(QString());
    // The unescaped dot accepts whichever space the locale data puts before AM, since that may be
    // a narrow no-break space instead of a plain one.
    EXPECT_TRUE(detail.contains(QRegularExpression(QStringLiteral("^7:00.AM\\.$")))) << detail.toStdString();
    QLocale::setDefault(before);
}

// The Activity Log's line for a firing tells its time as the locale does.
TEST_F(SchedulerTest, TheLogLineOfAFiringTellsTimeOnTheLocalesClock)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    host.scheduleList = { daily(day, 7) };
    start();
    advance(9h);
    advance(1s);
    const QList<ActivityEntry> entries = activity.entries(3650, clock.wallTime());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().detail.value_or(QString()), QStringLiteral("07:00."));
    QLocale::setDefault(before);
}

// Eleven hours from 22:00 end at 09:00, two hours past the firing. The catch-up is recorded before
// the firing it leads to.
TEST_F(SchedulerTest, OvernightSleepAppliesTheMissedFiringOnceOnWake)
{
    host.scheduleList = { daily(day, 7) };
    EXPECT_EQ(appliedAfterSleeping(11h), QStringList { QStringLiteral("Day") });
    EXPECT_EQ(
        events(), (QStringList { QStringLiteral("schedule-caught-up"), QStringLiteral("schedule-fired") }));
    // The recorded trigger has a fixed form with a plain space, unlike the activity log's line,
    // which follows the locale.
    EXPECT_EQ(eventObjects().first().value(QStringLiteral("trigger")).toString(), QStringLiteral("7:00 AM"));
    EXPECT_EQ(scheduler->armedFor(), at(6, 7));
    EXPECT_FALSE(scheduler->running());
}

TEST_F(SchedulerTest, OnlyTheLatestOfTwoMissedSchedulesIsApplied)
{
    // Evening stands second in the list, so it wins by its later time and not by its place.
    host.scheduleList = { daily(night, 6), daily(evening, 8) };
    EXPECT_EQ(appliedAfterSleeping(11h), QStringList { QStringLiteral("Evening") });
}

TEST_F(SchedulerTest, ATieGoesToTheScheduleListedFirst)
{
    host.scheduleList = { daily(evening, 7), daily(day, 7) };
    EXPECT_EQ(appliedAfterSleeping(11h), QStringList { QStringLiteral("Evening") });
}

// The upper end of the searched span is inclusive: 22:00 plus nine hours wakes the machine at
// 07:00 sharp, and that firing is applied.
TEST_F(SchedulerTest, AFiringExactlyNowCountsAsMissed)
{
    host.scheduleList = { daily(day, 7) };
    start();
    sleepAndWake(9h);
    ASSERT_EQ(clock.wallTime(), at(5, 7));
    advance(1s);
    EXPECT_EQ(host.started, QStringList { QStringLiteral("Day") });
}

TEST_F(SchedulerTest, ALaunchDaysLaterCountsOnlyTheLastDayAndWaitsForTheFirstRefresh)
{
    // Last armed on Sunday; launched on Wednesday at 09:00. The Saturday schedule's last firing is four
    // days old and does not count; the daily one's does.
    clock.setWallTime(at(4, 9));
    JSONStore<QDateTime>(
        checkedPath(), [] { return QDateTime(); }, recorder, clock)
        .save(at(1, 12));
    host.scheduleList = { daily(night, 8, 0, { 7 }), daily(day, 7) };
    host.refreshed.reset();
    start();
    EXPECT_TRUE(scheduler->running());
    // The saved date is three days old, so the start of the span is moved up to one day before
    // now: 09:00 on the 3rd. Day's firing at 07:00 on the 4th lies inside it.
    EXPECT_EQ(scheduler->armedAt(), at(3, 9));
    advance(750ms);
    EXPECT_TRUE(host.started.isEmpty());
    host.refreshed = clock.wallTime();
    // The refresh set at 750 ms has to be noticed by the one-second mark, so the wait must look
    // again within 250 ms.
    advance(250ms);
    EXPECT_EQ(host.started, QStringList { QStringLiteral("Day") });
    advance(1s);
    EXPECT_FALSE(scheduler->running());
    EXPECT_EQ(scheduler->armedFor(), at(5, 7));
}

// The span from 06:00 to 09:00 holds the 07:00 firing. A change of schedules during the wait arms
// again, and if that moved the start of the span to the present, the firing would be lost.
TEST_F(SchedulerTest, SchedulesEditedDuringTheLaunchWaitDoNotHideAMissedFiring)
{
    clock.setWallTime(at(4, 9));
    JSONStore<QDateTime>(
        checkedPath(), [] { return QDateTime(); }, recorder, clock)
        .save(at(4, 6));
    host.scheduleList = { daily(day, 7) };
    host.refreshed.reset();
    start();
    advance(1s);
    notifications.post(QString(Notifications::schedulesChanged));
    drainEvents();
    host.refreshed = clock.wallTime();
    advance(250ms);
    advance(1s);
    EXPECT_EQ(host.started, QStringList { QStringLiteral("Day") });
    EXPECT_FALSE(scheduler->running());
}

// The wait for a first refresh lasts 15 seconds at most. One millisecond earlier nothing has been
// applied, and at the limit the catch-up goes ahead without it.
TEST_F(SchedulerTest, ALaunchCatchUpGoesAheadWhenTheFirstRefreshNeverEnds)
{
    clock.setWallTime(at(4, 9));
    JSONStore<QDateTime>(
        checkedPath(), [] { return QDateTime(); }, recorder, clock)
        .save(at(4, 6));
    host.scheduleList = { daily(day, 7) };
    host.refreshed.reset();
    start();
    advance(15s - 1ms);
    EXPECT_TRUE(host.started.isEmpty());
    advance(1ms);
    EXPECT_EQ(host.started, QStringList { QStringLiteral("Day") });
}

TEST_F(SchedulerTest, AnOrphanedScheduleAppliesNothingAndMovesOn)
{
    Schedule orphan = daily(day, 7);
    // No preset in the host has this ID, so the firing finds nothing to apply. It is recorded,
    // leaves no line in the activity log, and the next day is armed as usual.
    orphan.presetID = QUuid::createUuid();
    host.scheduleList = { orphan };
    start();
    advance(9h);
    EXPECT_TRUE(host.started.isEmpty());
    EXPECT_EQ(events(), QStringList { QStringLiteral("schedule-orphaned") });
    EXPECT_EQ(eventObjects().first().value(QStringLiteral("trigger")).toString(), QStringLiteral("7:00 AM"));
    EXPECT_EQ(scheduler->armedFor(), at(6, 7));
    EXPECT_EQ(scheduleMoments(), 0);
}

// Three requests concern the same 07:00 firing: the wake, a day change straight after it and
// another during the apply. They must end in one apply and one log line.
TEST_F(SchedulerTest, AWakeThatIsAlsoADayChangeAppliesOnce)
{
    host.scheduleList = { daily(day, 7) };
    start();
    clock.suspendMachine(11h);
    scheduler->wake();
    scheduler->timeChanged(QStringLiteral("calendar-day-changed"));
    drainEvents();
    // The day change arrives while the preset is still being applied.
    scheduler->timeChanged(QStringLiteral("calendar-day-changed"));
    advance(1s);
    advance(1s);
    EXPECT_EQ(host.started, QStringList { QStringLiteral("Day") });
    EXPECT_EQ(host.shownOnScreen, 1);
    EXPECT_EQ(scheduleMoments(), 1);
    EXPECT_EQ(events().count(QStringLiteral("schedule-fired")), 1);
    // One for each day change; a wake by itself does not record this event.
    EXPECT_EQ(events().count(QStringLiteral("schedule-rearmed")), 2);
    EXPECT_FALSE(scheduler->running());
    EXPECT_EQ(scheduler->armedFor(), at(6, 7));
}

TEST_F(SchedulerTest, AFiringThatComesDueDuringACatchUpIsAppliedAfterIt)
{
    host.scheduleList = { daily(night, 6), daily(day, 7) };
    start();
    // Wakes half a second before 07:00; Night is still being applied when Day comes due.
    sleepAndWake(9h - 500ms);
    ASSERT_EQ(host.started, QStringList { QStringLiteral("Night") });
    // Night runs from 06:59:59.5 to 07:00:00.5. Day came due at 07:00 in between, so it starts
    // when Night ends and needs the next second to finish.
    advance(1s);
    advance(1s);
    EXPECT_EQ(host.started, (QStringList { QStringLiteral("Night"), QStringLiteral("Day") }));
    EXPECT_FALSE(scheduler->running());
    EXPECT_EQ(scheduler->armedFor(), at(6, 6));
}

// Here a timer is armed as well, so Day could be reached twice: by the timer at 07:00 and by the
// check after Night. The third second leaves time for a wrong second apply to show.
TEST_F(SchedulerTest, ATimerThatFiresDuringACatchUpIsFoldedIntoIt)
{
    host.scheduleList = { daily(night, 6), daily(day, 7) };
    start();
    sleepAndWake(9h - 500ms);
    // The schedules change while Night is being applied: the runner arms for 07:00 at once.
    notifications.post(QString(Notifications::schedulesChanged));
    drainEvents();
    ASSERT_EQ(scheduler->armedFor(), at(5, 7));
    advance(1s);
    advance(1s);
    advance(1s);
    EXPECT_EQ(host.started, (QStringList { QStringLiteral("Night"), QStringLiteral("Day") }));
    EXPECT_EQ(events().count(QStringLiteral("schedule-fired")), 2);
    EXPECT_EQ(scheduler->armedFor(), at(6, 6));
}

TEST_F(SchedulerTest, AMonthAsleepStillFindsTheLatestFiring)
{
    // Daily Day at 07:00, and Night at 06:00 only on the weekday before the wake. Walking 32 firings
    // from the old arming would stop at a Day firing a week old and take Night as the latest.
    start();
    // From 22:00 on 4 March this leads to 09:00 on 14 April, a Tuesday.
    clock.suspendMachine(std::chrono::hours(24 * 40) + 11h);
    const QDateTime woke = clock.wallTime();
    ASSERT_EQ(woke, at(4, 9).addDays(41));
    // Qt counts Monday as 1 and Sunday as 7, schedules count from Sunday as 1. The day before the
    // wake is a Monday, so 1 % 7 + 1 gives 2; a Sunday gives 7 % 7 + 1 = 1.
    const int yesterday = woke.date().addDays(-1).dayOfWeek() % 7 + 1;
    host.scheduleList = { daily(night, 6, 0, { yesterday }), daily(day, 7) };
    scheduler->wake();
    drainEvents();
    advance(1s);
    EXPECT_EQ(host.started, QStringList { QStringLiteral("Day") });
}

// Calls the search directly, without a running scheduler. The span leaves out its start and
// includes its end, so a firing handled at the last arming is not found again.
TEST_F(SchedulerTest, LatestMissedTable)
{
    const Preset a = preset(QStringLiteral("A"));
    const Preset b = preset(QStringLiteral("B"));
    const QTimeZone utc = QTimeZone::utc();
    struct Case
    {
        const char* name;
        std::vector<Schedule> schedules;
        QDateTime from;
        QDateTime now;
        std::optional<QDateTime> expected;
        // Place of the expected schedule in the case's own list, which settles ties that the time
        // alone cannot. It is -1, and not read, where nothing was missed.
        int expectedIndex;
    };
    const Schedule dailyA = daily(a, 7);
    const Schedule dailyB = daily(b, 8);
    Schedule disabled = daily(b, 8);
    disabled.enabled = false;
    const std::vector<Case> cases {
        { "nothing missed", { dailyA }, at(4, 8), at(4, 12), std::nullopt, -1 },
        { "the firing at the start does not count", { dailyA }, at(4, 7), at(4, 12), std::nullopt, -1 },
        { "exactly now counts", { dailyA }, at(4, 6), at(4, 7), at(4, 7), 0 },
        { "latest of two", { dailyB, dailyA }, at(3, 22), at(4, 9), at(4, 8), 0 },
        { "tie keeps the first", { dailyA, daily(b, 7) }, at(3, 22), at(4, 9), at(4, 7), 0 },
        { "disabled never fires", { disabled }, at(3, 22), at(4, 9), std::nullopt, -1 },
        { "months missed", { dailyA }, at(4, 9).addDays(-90), at(4, 9), at(4, 7), 0 },
        { "clock set back", { dailyA }, at(4, 8), at(4, 6), std::nullopt, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto missed = Scheduler::latestMissed(c.schedules, c.from, c.now, utc, std::nullopt);
        ASSERT_EQ(missed.has_value(), c.expected.has_value());
        if (missed) {
            EXPECT_EQ(missed->at, *c.expected);
            EXPECT_EQ(missed->schedule, c.schedules.at(c.expectedIndex));
        }
    }
}

// After the firing at 07:00 the clock goes back to 05:00. The span now ends before it starts, so
// nothing counts as missed, and 07:00 on the same day is armed a second time.
TEST_F(SchedulerTest, AClockSetBackAppliesNothingAndReArmsForTheNewNow)
{
    host.scheduleList = { daily(day, 7) };
    start();
    advance(9h);
    advance(1s);
    ASSERT_EQ(host.started.size(), 1);
    clock.setWallTime(at(5, 5));
    scheduler->timeChanged(QStringLiteral("system-clock-changed"));
    drainEvents();
    EXPECT_EQ(host.started.size(), 1);
    EXPECT_EQ(scheduler->armedFor(), at(5, 7));
    EXPECT_TRUE(events().contains(QStringLiteral("schedule-rearmed")));
    // The wall clock reaches 07:00 on the 5th again, and the preset is applied again.
    advance(2h);
    EXPECT_EQ(host.started.size(), 2);
}

TEST_F(SchedulerTest, ATimerNeverFiresBeforeTheWallClockReachesItsMoment)
{
    // The clock goes back half an hour with no event to say so: the wait ends on the monotonic clock
    // at 06:30 by the wall, and waits again for the rest.
    host.scheduleList = { daily(day, 7) };
    start();
    // One hour of the nine is left when the wall clock moves from 06:00 to 05:30, so the wait ends
    // half an hour too early by the wall.
    advance(8h);
    clock.setWallTime(at(5, 5, 30));
    advance(1h);
    EXPECT_EQ(clock.wallTime(), at(5, 6, 30));
    EXPECT_TRUE(host.started.isEmpty());
    advance(30min);
    EXPECT_EQ(host.started, QStringList { QStringLiteral("Day") });
}

TEST_F(SchedulerTest, AChangeOfTheSchedulesReArms)
{
    host.scheduleList = { daily(day, 7) };
    start();
    host.scheduleList = { daily(evening, 23) };
    notifications.post(QString(Notifications::schedulesChanged));
    drainEvents();
    // Evening's 23:00 is still ahead on the 4th, so the new arming lies earlier than the one for
    // 07:00 that it replaces.
    EXPECT_EQ(scheduler->armedFor(), at(4, 23));
    advance(1h);
    EXPECT_EQ(host.started, QStringList { QStringLiteral("Evening") });
}

} // namespace
} // namespace Lumivane

namespace Lumivane {
namespace {

// Here the wake and the clock change come through the observed platform sources, where other tests
// call wake() and timeChanged() themselves.
TEST_F(SchedulerTest, WakesAndTimeChangesOfThePlatformCatchUp)
{
    host.scheduleList = { daily(day, 7) };
    start();
    SimulatedSessionEvents session;
    SimulatedTimeEvents time;
    scheduler->observe(session, time);
    clock.suspendMachine(11h);
    session.postWake();
    drainEvents();
    advance(1s);
    EXPECT_EQ(host.started, QStringList { QStringLiteral("Day") });

    // The wall clock jumps from just after 09:00 on the 5th to 09:00 on the 6th and passes one
    // 07:00, which is why Day appears a second time.
    clock.setWallTime(at(6, 9));
    time.post(TimeEvents::clockChanged());
    drainEvents();
    advance(1s);
    EXPECT_EQ(host.started, (QStringList { QStringLiteral("Day"), QStringLiteral("Day") }));
    const QList<QJsonObject> recorded = eventObjects();
    const auto rearmed = std::find_if(recorded.begin(), recorded.end(), [](const QJsonObject& event) {
        return event.value(QStringLiteral("event")) == QStringLiteral("schedule-rearmed");
    });
    ASSERT_NE(rearmed, recorded.end());
    // The reason recorded is the name the platform event carried.
    EXPECT_EQ(rearmed->value(QStringLiteral("because")).toString(), TimeEvents::clockChanged());
}

// With a plain file where the folder should be, the date cannot be written. The failure is
// recorded under the file's name without its extension, and the 07:00 timer is armed all the same.
TEST_F(SchedulerTest, ACheckedDateThatCannotBeSavedIsRecordedAndTheTimerArmedAnyway)
{
    // The checked file's folder is a file.
    Testing::writeFile(folder.filePath(QStringLiteral("blocked")), "x");
    host.scheduleList = { daily(day, 7) };
    scheduler = std::make_unique<Scheduler>(host, clock,
        Scheduler::Services { recorder, activity,
            folder.filePath(QStringLiteral("blocked/schedules-checked.json")),
            [] { return QTimeZone::utc(); } });
    drainEvents();
    EXPECT_EQ(scheduler->armedFor(), at(5, 7));
    const QList<QJsonObject> recorded = eventObjects();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded.first().value(QStringLiteral("event")).toString(), QStringLiteral("save-failed"));
    EXPECT_EQ(recorded.first().value(QStringLiteral("file")).toString(), QStringLiteral("schedules-checked"));
    EXPECT_FALSE(recorded.first().value(QStringLiteral("error")).toString().isEmpty());
}

} // namespace
} // namespace Lumivane
