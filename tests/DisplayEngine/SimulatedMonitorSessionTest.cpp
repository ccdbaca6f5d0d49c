/*
 * Runs a DDCSession against a simulated monitor on a virtual clock and checks both the replies and
 * the bus calls behind them. The fixture puts the monitor in a service directory, takes the link
 * that AVServiceTransport::all finds there and builds the session over it. Tests set a reply
 * delay, fault or capabilities string, wait for the session's coroutines, then pass the monitor's
 * log to expectPacing, which checks the timing and counts requests and reads. Table tests call
 * connect() for each case, so that neither the log nor the session's state carries over.
 */
#include "DDCTestSupport.h"
#include "DisplayEngine/AVServiceTransport.h"
#include "DisplayEngine/DDCSession.h"
#include "Platform/Simulated/SimulatedAVServiceDirectory.h"
#include "Platform/Simulated/SimulatedMonitor.h"
#include "Platform/Simulated/VirtualClock.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace {

using Fault = SimulatedMonitor::Fault;
using LogEntry = SimulatedMonitor::LogEntry;

// Totals for one log. A request counts once although it is written twice, so a get that succeeds
// at the first try gives 1 and 1, and a plain set gives 1 and 0.
struct BusTraffic
{
    int requests = 0;
    int reads = 0;
};

// Checks the pauses the monitor saw on its own clock: the two copies of a request at least 10 ms apart,
// at least 55 ms from a request that reached the monitor to the next request, and at least 90 ms from
// a request's last copy to the read of its reply. Every call is at the monitor's address, every write
// at the host's source address.
BusTraffic expectPacing(const std::vector<LogEntry>& log)
{
    BusTraffic traffic;
    // Copies seen of the current request: 0 before the first write, 1 while the second copy is
    // due, 2 once both are out. A read leaves it at 2, so the next write opens a new request.
    int copies = 0;
    // True once either copy of the current request got status 0; when both fail, the 55 ms gap is
    // not required before the next request.
    bool taken = false;
    Clock::Duration firstCopy {};
    std::optional<Clock::Duration> lastCopy;
    QByteArray request;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const LogEntry& entry = log[i];
        SCOPED_TRACE(testing::Message() << "bus call " << i);
        EXPECT_EQ(entry.chipAddress, 0x37u);
        if (entry.kind == LogEntry::Kind::Read) {
            ++traffic.reads;
            EXPECT_EQ(copies, 2) << "a read follows a request written twice";
            if (lastCopy) {
                EXPECT_GE(entry.at - *lastCopy, 90ms);
            }
            continue;
        }
        EXPECT_EQ(entry.dataAddress, 0x51);
        if (copies == 1) {
            EXPECT_EQ(entry.bytes, request) << "the second copy is the same request";
            EXPECT_GE(entry.at - firstCopy, 10ms);
            copies = 2;
            taken = taken || entry.status == 0;
            lastCopy = entry.at;
            continue;
        }
        if (lastCopy && taken) {
            EXPECT_GE(entry.at - *lastCopy, 55ms);
        }
        ++traffic.requests;
        copies = 1;
        taken = entry.status == 0;
        firstCopy = entry.at;
        request = entry.bytes;
    }
    EXPECT_NE(copies, 1) << "the last request was written twice";
    return traffic;
}

// processEvents() leaves deferred deletions queued when no event loop runs, so they are sent by
// hand.
void drainEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The simulated monitor reached the way the application reaches one: an entry of the platform's
// service directory, the engine's link over it, and a session on that link.
class SimulatedMonitorSessionTest : public testing::Test
{
protected:
    SimulatedMonitorSessionTest() { connect(); }

    // Starts afresh with a new monitor, link and session. The old session goes first, and leftover
    // events are run while its link and monitor still exist. The clock is kept and its time runs
    // on, since pacing is judged by differences within one monitor's log.
    void connect()
    {
        session.reset();
        drainEvents();
        directory.clear();
        monitor = std::make_shared<SimulatedMonitor>(clock, QStringLiteral("/sys/class/drm/card0-DP-1"));
        directory.addService({ monitor->id(), monitor, std::nullopt });
        const std::vector<AVServiceTransport> links = AVServiceTransport::all(directory);
        ASSERT_EQ(links.size(), 1u);
        transport = std::make_shared<AVServiceTransport>(links.front());
        session = std::make_unique<DDCSession>(transport, clock);
    }

    void TearDown() override
    {
        session.reset();
        drainEvents();
    }

    // Declared first so that it is destroyed last: the monitor and the session are both built on
    // it.
    VirtualClock clock;
    SimulatedAVServiceDirectory directory;
    std::shared_ptr<SimulatedMonitor> monitor;
    std::shared_ptr<AVServiceTransport> transport;
    std::unique_ptr<DDCSession> session;
};

TEST_F(SimulatedMonitorSessionTest, ReadsAndWritesValues)
{
    EXPECT_EQ(transport->id(), monitor->id());
    EXPECT_EQ(transport->route(), DDCRoute::direct);
    // A reply asked for sooner than this comes back as a null message, so the loop at the end can
    // tell a read that came too early.
    monitor->setMinimumReplyDelay(90ms);

    EXPECT_EQ(QCoro::waitFor(session->get(VCP::brightness)), DDCReply::value(50, 100));
    EXPECT_EQ(session->readsAreAnswered(), true);
    EXPECT_TRUE(QCoro::waitFor(session->set(VCP::brightness, 80)));
    EXPECT_EQ(monitor->feature(0x10)->current, 80);
    EXPECT_EQ(QCoro::waitFor(session->get(VCP::brightness)), DDCReply::value(80, 100));

    // The monitor keeps a value above its maximum at the maximum.
    EXPECT_TRUE(QCoro::waitFor(session->set(VCP::contrast, 500)));
    EXPECT_EQ(QCoro::waitFor(session->get(VCP::contrast)), DDCReply::value(100, 100));
    EXPECT_EQ(QCoro::waitFor(session->get(VCP::version)), DDCReply::value(0x0202, 0xFFFF));
    EXPECT_EQ(QCoro::waitFor(session->setAndVerify(VCP::audioVolume, 42)), true);

    // Callers that do not wait for each other are served one transaction at a time, the writes in their
    // order ahead of reads still queued; while writes come first, the reads wait for them.
    std::optional<DDCSession::WritesFirst> writesFirst = session->writesFirst();
    auto first = session->set(VCP::audioVolume, 10);
    auto second = session->get(VCP::audioVolume);
    auto third = session->set(VCP::audioVolume, 20);
    auto fourth = session->get(VCP::audioVolume);
    EXPECT_TRUE(QCoro::waitFor(first));
    EXPECT_TRUE(QCoro::waitFor(third));
    // Releases the two queued reads. Both come after the second write and so see 20, even the one
    // queued before it; waiting for them while writesFirst is held would wait on reads that cannot
    // start.
    writesFirst.reset();
    EXPECT_EQ(QCoro::waitFor(second), DDCReply::value(20, 100));
    EXPECT_EQ(QCoro::waitFor(fourth), DDCReply::value(20, 100));

    // A code the monitor does not have is answered as unsupported, once: asking again changes nothing.
    EXPECT_EQ(QCoro::waitFor(session->get(VCP::redGain)), DDCReply::unsupported());
    EXPECT_EQ(session->readsAreAnswered(), true);

    // Requests: six single calls up to the version read, two for setAndVerify (a write and a read
    // back) and four queued calls make 12. Reads: four gets, one verification and two queued gets
    // make 7. The unsupported code adds one to each.
    const BusTraffic traffic = expectPacing(monitor->log());
    EXPECT_EQ(traffic.requests, 12 + 1);
    EXPECT_EQ(traffic.reads, 7 + 1);
    for (const LogEntry& entry : monitor->log()) {
        if (entry.kind == LogEntry::Kind::Read) {
            // 0x80 as the second byte marks the null message, 6E 80 BE; a value reply has 0x88
            // there.
            EXPECT_NE(std::uint8_t(entry.bytes[1]), 0x80) << "no read came before its reply was ready";
        }
    }
}

// A well-formed "unsupported" answer is the monitor's last word on the code; a reply spoiled on the way is
// asked for again.
TEST_F(SimulatedMonitorSessionTest, EachAnswerCostsTheTransactionsItNeeds)
{
    struct Case
    {
        const char* name;
        Fault fault;
        bool hasCode;
        DDCReply::Kind expected;
        int transactions;
        std::optional<bool> answered;
    };
    const Case cases[] = {
        { "supported", Fault::None, true, DDCReply::Kind::value, 1, true },
        { "unsupported", Fault::None, false, DDCReply::Kind::unsupported, 1, true },
        { "checksum failure", Fault::BadChecksum, true, DDCReply::Kind::noReply, 3, false },
        { "unsupported, checksum failure", Fault::BadChecksum, false, DDCReply::Kind::noReply, 3, false },
        { "null message", Fault::NullMessage, true, DDCReply::Kind::nullMessage, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connect();
        monitor->setMinimumReplyDelay(90ms);
        monitor->setFault(c.fault);
        if (!c.hasCode)
            monitor->removeFeature(0x12);
        EXPECT_EQ(QCoro::waitFor(session->get(VCP::contrast)).kind(), c.expected);
        EXPECT_EQ(session->readsAreAnswered(), c.answered);
        const BusTraffic traffic = expectPacing(monitor->log());
        EXPECT_EQ(traffic.requests, c.transactions);
        EXPECT_EQ(traffic.reads, c.transactions);
    }
}

TEST_F(SimulatedMonitorSessionTest, ReadsTheCapabilitiesStringWhole)
{
    const QByteArray seventy = "(prot(monitor)type(lcd)model(LV27)cmds(01 02 03 0C E3 F3)vcp(10 12 6))";
    ASSERT_EQ(seventy.size(), 70);
    const QByteArray typical = SimulatedMonitor(clock).capabilities();
    // With the NUL this is 41 bytes, so the second fragment holds 9 bytes, the last of them NUL,
    // and no empty fragment has to be fetched to find the end.
    QByteArray nulEnded = seventy.left(40);
    nulEnded.append('\0');
    struct Case
    {
        const char* name;
        QByteArray served;
        QString expected;
        int requests;
    };
    // Fragments carry up to 32 bytes, and a string without a NUL ends at an empty fragment: 70
    // bytes take 32 + 32 + 6 + 0, four requests, and 64 bytes take 32 + 32 + 0, three.
    const std::vector<Case> cases = {
        { "ends with an empty fragment", seventy, QString::fromLatin1(seventy), 4 },
        { "a whole number of fragments", seventy.left(64), QString::fromLatin1(seventy.left(64)), 3 },
        { "ends with a NUL", nulEnded, QString::fromLatin1(seventy.left(40)), 2 },
        { "the monitor's own", typical, QString::fromLatin1(typical), int(typical.size() + 31) / 32 + 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connect();
        monitor->setMinimumReplyDelay(90ms);
        monitor->setCapabilities(c.served);
        EXPECT_EQ(QCoro::waitFor(session->capabilities(48)), c.expected);
        const BusTraffic traffic = expectPacing(monitor->log());
        EXPECT_EQ(traffic.requests, c.requests);
        EXPECT_EQ(traffic.reads, c.requests);
    }
}

TEST_F(SimulatedMonitorSessionTest, FaultModes)
{
    // The reply for current 50 (0x32) and maximum 100 (0x64), whose right checksum 0xF2 has all
    // its bits flipped to 0x0D.
    const QByteArray badChecksum
        = bytes({ 0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 0x32, 0x0D });
    struct Case
    {
        Fault fault;
        DDCReply reply;
        // Stays empty after a transport failure, which says nothing about whether the monitor
        // answers reads.
        std::optional<bool> readsAnswered;
        BusTraffic getTraffic;
        // What set() returns, as against setTaken, whether the monitor's value really changed:
        // with NoReply the bytes are accepted yet the value stays at 50.
        bool setWritten;
        bool setTaken;
    };
    // Unusable replies are asked for three times, a null message once; failed writes are not followed by
    // a read. No fault yields a capabilities string.
    const std::vector<Case> cases = {
        { Fault::NoReply, DDCReply::noReply(QByteArray(11, '\0')), false, { 3, 3 }, true, false },
        { Fault::NullMessage, DDCReply::nullMessage(), false, { 1, 1 }, true, false },
        { Fault::BadChecksum, DDCReply::noReply(badChecksum), false, { 3, 3 }, true, true },
        { Fault::WriteError, DDCReply::transportFailed(121), std::nullopt, { 3, 0 }, false, false },
        { Fault::ReadError, DDCReply::transportFailed(121), std::nullopt, { 3, 3 }, true, true },
        { Fault::WriteOnly, DDCReply::noReply(QByteArray(11, char(0xFF))), false, { 3, 3 }, true, true },
        { Fault::Asleep, DDCReply::noReply(QByteArray(11, char(0xC0))), false, { 3, 3 }, true, false },
        { Fault::DDCOff, DDCReply::transportFailed(SimulatedMonitor::notAcknowledged), std::nullopt, { 3, 0 },
            false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fault));
        connect();
        monitor->setFault(c.fault, c.fault == Fault::DDCOff ? SimulatedMonitor::notAcknowledged : 121);

        EXPECT_EQ(QCoro::waitFor(session->get(VCP::brightness)), c.reply);
        EXPECT_EQ(session->readsAreAnswered(), c.readsAnswered);
        const BusTraffic get = expectPacing(monitor->log());
        EXPECT_EQ(get.requests, c.getTraffic.requests);
        EXPECT_EQ(get.reads, c.getTraffic.reads);

        EXPECT_EQ(QCoro::waitFor(session->set(VCP::brightness, 70)), c.setWritten);
        EXPECT_EQ(monitor->feature(0x10)->current, c.setTaken ? 70 : 50);

        EXPECT_EQ(QCoro::waitFor(session->capabilities(48)), std::nullopt);
        expectPacing(monitor->log());
    }
}

TEST_F(SimulatedMonitorSessionTest, AMonitorSlowerThanTheReplyDelayAnswersWithTheNullMessage)
{
    // The session reads before 120 ms have passed and finds no reply ready; the null message
    // becomes its result, and reads count as unanswered.
    monitor->setMinimumReplyDelay(120ms);
    EXPECT_EQ(QCoro::waitFor(session->get(VCP::brightness)), DDCReply::nullMessage());
    EXPECT_EQ(session->readsAreAnswered(), false);
}

TEST_F(SimulatedMonitorSessionTest, EndlessCapabilitiesStopAtTheFragmentBound)
{
    monitor->setCapabilities("(vcp(10 12))");
    monitor->setFault(Fault::EndlessCapabilities);
    for (const int maxFragments : { 48, 3 }) {
        SCOPED_TRACE(maxFragments);
        monitor->clearLog();
        const std::optional<QString> text = QCoro::waitFor(session->capabilities(maxFragments));
        ASSERT_TRUE(text.has_value());
        // The 12 characters repeat without end. For 3 fragments, 96 / 12 + 1 = 9 copies are cut to
        // 96 characters; the extra copy covers a bound that is not a multiple of 12.
        EXPECT_EQ(
            *text, QString("(vcp(10 12))").repeated(maxFragments * 32 / 12 + 1).left(maxFragments * 32));
        const BusTraffic traffic = expectPacing(monitor->log());
        EXPECT_EQ(traffic.requests, maxFragments);
    }
}

} // namespace
