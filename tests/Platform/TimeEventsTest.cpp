/*
 * Checks how the program learns that the day or the time zone has changed. The day-change timer
 * waits on a VirtualClock whose auto-advance is off, so time moves only when a test calls advance
 * or setWallTime. The Linux watcher listens on a private D-Bus bus, where a timedated template
 * stands in for the system service. After moving time the tests call drain, so that queued events
 * and woken waits reach the counters. The watched objects live in inner blocks, as their waits can
 * outlast them and have to be run out while the clock still exists.
 */
#include "Platform/DayChangeTimer.h"
#include "Platform/Linux/LinuxTimeEvents.h"
#include "Platform/Simulated/VirtualClock.h"
#include "common/PrivateBus.h"
#include "common/RunUntil.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <gtest/gtest.h>

using namespace Lumivane;
using namespace Lumivane::Testing;
using namespace std::chrono_literals;

namespace {

// Handling one event may post another, so a single pass might stop short. The fixed ten rounds
// also end where nothing more arrives.
void drain()
{
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents();
}

TEST(DayChangeTimerTest, NextDayStartTable)
{
    struct Case
    {
        const char* zone;
        QDateTime now;
        QDateTime expected;
    };
    // The second row pins the boundary: when now is exactly midnight, the answer is the next
    // midnight, 24 hours on, and not now itself.
    const Case cases[] {
        { "UTC", QDateTime(QDate(2026, 3, 4), QTime(22, 0), Qt::UTC),
            QDateTime(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC) },
        { "UTC", QDateTime(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC),
            QDateTime(QDate(2026, 3, 6), QTime(0, 0), Qt::UTC) },
        // 23:30 in Berlin is still the 28th there; its midnight is 23:00 UTC.
        { "Europe/Berlin", QDateTime(QDate(2026, 3, 28), QTime(22, 30), Qt::UTC),
            QDateTime(QDate(2026, 3, 28), QTime(23, 0), Qt::UTC) },
        // Clocks went from 00:00 to 01:00 on 4 November 2018 in São Paulo: the day began at 01:00 (03:00
        // UTC).
        { "America/Sao_Paulo", QDateTime(QDate(2018, 11, 3), QTime(15, 0), Qt::UTC),
            QDateTime(QDate(2018, 11, 4), QTime(3, 0), Qt::UTC) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const QTimeZone zone(c.zone);
        // A system without data for the zone stops here instead of comparing times worked out from
        // an invalid zone.
        ASSERT_TRUE(zone.isValid());
        EXPECT_EQ(DayChangeTimer::nextDayStart(c.now, zone).toUTC(), c.expected);
    }
}

TEST(DayChangeTimerTest, FiresAtEachMidnightAndNeverBeforeIt)
{
    VirtualClock clock(QDateTime(QDate(2026, 3, 4), QTime(22, 0), Qt::UTC));
    // Switched off before the timer exists. With auto-advance on, its first wait would jump time
    // ahead by itself.
    clock.setAutoAdvance(false);
    int days = 0;
    {
        DayChangeTimer timer(clock, [] { return QTimeZone::utc(); });
        QObject::connect(&timer, &DayChangeTimer::dayChanged, [&] { ++days; });
        drain();
        // From 22:00 this leaves the wall at 23:59:59.999, so a count here would mean firing
        // early. The last millisecond follows separately.
        clock.advance(2h - 1ms);
        drain();
        EXPECT_EQ(days, 0);
        clock.advance(1ms);
        drain();
        EXPECT_EQ(days, 1);

        // The clock is set back an hour with no word of it: the wait ends at 23:00 by the wall and
        // waits again.
        clock.setWallTime(QDateTime(QDate(2026, 3, 5), QTime(22, 0), Qt::UTC));
        // After this hour the wall reads 23:00 on the 5th, still short of midnight, so the count
        // stays at 1. The next hour reaches 00:00 on the 6th and makes it 2.
        clock.advance(1h);
        drain();
        EXPECT_EQ(days, 1);
        clock.advance(1h);
        drain();
        EXPECT_EQ(days, 2);

        // Restarted after a clock change: the new midnight counts, once.
        clock.setWallTime(QDateTime(QDate(2026, 3, 6), QTime(23, 30), Qt::UTC));
        // The wall now reads 23:30 on the 6th, so 30 minutes reach midnight. A count of 3 and not
        // 4 shows that the wait from before the restart adds no day of its own.
        timer.restart();
        drain();
        clock.advance(30min);
        drain();
        EXPECT_EQ(days, 3);
    }
    // Waits of the timer that is gone end at their next slice.
    clock.advance(2min);
    drain();
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

class LinuxTimeEventsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A machine without the tools skips the test, while a bus that has them and will not start
        // fails it. In both cases the test body does not run.
        if (const QString missing = PrivateBus::missingTools(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        clock.setAutoAdvance(false);
    }

    void TearDown() override
    {
        // Wakes waits still held on the clock while it and the bus are alive, since members are
        // destroyed only after TearDown.
        clock.advance(2min);
        drain();
    }

    PrivateBus bus;
    VirtualClock clock;
};

TEST_F(LinuxTimeEventsTest, ReportsANewTimeZoneFromTimedate)
{
    ASSERT_TRUE(bus.startTemplate(QStringLiteral("timedated"), QStringLiteral("org.freedesktop.timedate1")))
        << bus.error().toStdString();
    QStringList seen;
    {
        LinuxTimeEvents events(bus.connection(), clock);
        EXPECT_TRUE(events.watchesClock());
        QObject::connect(&events, &TimeEvents::changed, [&](const QString& name) { seen << name; });

        // The call blocks until the answer comes, and an error reply fails the test here and not
        // later as a missing signal.
        const auto call = [&](const QString& method, const QVariantList& arguments) {
            QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.timedate1"),
                QStringLiteral("/org/freedesktop/timedate1"), QStringLiteral("org.freedesktop.timedate1"),
                method);
            message.setArguments(arguments);
            EXPECT_EQ(bus.connection().call(message).type(), QDBusMessage::ReplyMessage);
        };
        call(QStringLiteral("SetNTP"), { false, false });
        call(QStringLiteral("SetTimezone"), { QStringLiteral("Europe/Berlin"), false });
        EXPECT_TRUE(runUntil([&] { return !seen.isEmpty(); }));
        // Gives a second report of the same change time to arrive. The list must hold exactly one
        // name, so switching NTP off may not add one either.
        drain();
    }
    EXPECT_EQ(seen, QStringList { TimeEvents::timeZoneChanged() });
}

} // namespace
