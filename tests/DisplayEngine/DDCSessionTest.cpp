#include "DisplayEngine/DDCSession.h"

#include "DDCTestSupport.h"
#include "DisplayEngine/ScriptedTransport.h"
#include "Platform/Simulated/VirtualClock.h"
#include "common/RunUntil.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace {

// A scripted link that stamps every bus step with the boot time it happened at, and can fail chosen
// writes.
class StampedTransport final : public DisplayTransport
{
public:
    StampedTransport(std::shared_ptr<ScriptedTransport> scripted, Clock& clock)
        : m_scripted(std::move(scripted))
        , m_clock(clock)
    { }

    QString id() const override { return m_scripted->id(); }
    DDCRoute route() const override { return m_scripted->route(); }

    using DisplayTransport::write;
    std::int32_t write(const QByteArray& bytes, std::uint8_t dataAddress) override
    {
        std::int32_t status = m_scripted->write(bytes, dataAddress);
        std::lock_guard lock(m_mutex);
        if (!m_writeStatuses.empty()) {
            status = m_writeStatuses.front();
            m_writeStatuses.pop_front();
        }
        stamp(status == 0 ? 'w' : 'x');
        runHook();
        return status;
    }
    I2CReadResult read(int count) override
    {
        const I2CReadResult result = m_scripted->read(count);
        std::lock_guard lock(m_mutex);
        stamp('r');
        runHook();
        return result;
    }
    bool lockBus(std::chrono::milliseconds) override
    {
        std::lock_guard lock(m_mutex);
        stamp('L');
        return true;
    }
    void unlockBus() override
    {
        std::lock_guard lock(m_mutex);
        stamp('U');
    }

    // Statuses for the next writes, in order, in place of the scripted link's.
    void failWrites(std::initializer_list<std::int32_t> statuses)
    {
        std::lock_guard lock(m_mutex);
        m_writeStatuses.insert(m_writeStatuses.end(), statuses);
    }

    // Runs once, on the session's thread, right after the next write or read.
    void onNextStep(std::function<void()> hook)
    {
        std::lock_guard lock(m_mutex);
        m_hook = std::move(hook);
    }

    // Every step as its letter and millisecond: L lock, w write, x failed write, r read, U unlock.
    QString timeline() const
    {
        std::lock_guard lock(m_mutex);
        return m_steps.join(QLatin1Char(' '));
    }

private:
    // Called with m_mutex held; the hook runs without it.
    void runHook()
    {
        std::function<void()> hook = std::exchange(m_hook, nullptr);
        if (!hook)
            return;
        m_mutex.unlock();
        hook();
        m_mutex.lock();
    }

    void stamp(char kind)
    {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.bootTime()).count();
        m_steps.append(QLatin1Char(kind) + QString::number(ms));
    }

    const std::shared_ptr<ScriptedTransport> m_scripted;
    Clock& m_clock;
    mutable std::mutex m_mutex;
    std::deque<std::int32_t> m_writeStatuses;
    std::function<void()> m_hook;
    QStringList m_steps;
};

// Keeps the session's thread at a bus step until let go, so that a test can ask for more while a
// transaction is on the wire.
class HeldStep
{
public:
    // Holds the step after the link's next write or read; once let go, that step goes on with `then`.
    void arm(StampedTransport& link, std::function<void()> then = {})
    {
        link.onNextStep([this, then = std::move(then)] {
            {
                std::unique_lock lock(m_mutex);
                m_reached = true;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_released; });
            }
            if (then)
                then();
        });
    }
    void waitUntilReached()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_reached; });
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_released = false;
};

// Lets finished futures reach their awaiting coroutines and frees what they leave behind.
void drainEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class DDCSessionTest : public testing::Test
{
protected:
    // A new session on a new scripted link, with time starting at 0.
    void script(QList<QByteArray> replies, DDC config = DDC())
    {
        TearDown();
        clock = std::make_unique<VirtualClock>();
        scripted = std::make_shared<ScriptedTransport>(QStringLiteral("/sys/card0-DP-1"), std::move(replies));
        link = std::make_shared<StampedTransport>(scripted, *clock);
        session = std::make_unique<DDCSession>(link, *clock, config);
    }

    void TearDown() override
    {
        session.reset();
        drainEvents();
    }

    std::unique_ptr<VirtualClock> clock;
    std::shared_ptr<ScriptedTransport> scripted;
    std::shared_ptr<StampedTransport> link;
    std::unique_ptr<DDCSession> session;
};

const QByteArray brightness50 = vcpReply(0x10, 50, 100);
const QByteArray elevenZeros(11, '\0');
const QByteArray nullMessage = bytes({ 0x6E, 0x80, 0xBE, 0, 0, 0, 0, 0, 0, 0, 0 });

} // namespace

TEST_F(DDCSessionTest, ReadAttempts)
{
    struct Case
    {
        const char* name;
        int readAttempts;
        QList<QByteArray> replies;
        std::initializer_list<std::int32_t> writeStatuses;
        std::int32_t readResult;
        DDCReply expected;
        std::optional<bool> answered;
        QString timeline;
    };
    const Case cases[] = {
        { "answered", 3, { brightness50 }, {}, 0, DDCReply::value(50, 100), true, "L0 w0 w10 r100 U100" },
        { "one copy taken", 3, { brightness50 }, { -5 }, 0, DDCReply::value(50, 100), true,
            "L0 x0 w10 r100 U100" },
        { "zero attempts mean one", 0, { elevenZeros }, {}, 0, DDCReply::noReply(elevenZeros), false,
            "L0 w0 w10 r100 U100" },
        { "negative attempts mean one", -3, { elevenZeros }, {}, 0, DDCReply::noReply(elevenZeros), false,
            "L0 w0 w10 r100 U100" },
        { "unanswered", 3, { elevenZeros, elevenZeros, elevenZeros }, {}, 0, DDCReply::noReply(elevenZeros),
            false, "L0 w0 w10 r100 w155 w165 r255 w310 w320 r410 U410" },
        { "answered on the second try", 3, { elevenZeros, brightness50 }, {}, 0, DDCReply::value(50, 100),
            true, "L0 w0 w10 r100 w155 w165 r255 U255" },
        { "writes failed, then answered", 3, { brightness50 }, { -5, -6 }, 0, DDCReply::value(50, 100), true,
            "L0 x0 x10 w10 w20 r110 U110" },
        { "writes always fail", 3, {}, { -5, -6, -5, -6, -5, -6 }, 0, DDCReply::transportFailed(-5),
            std::nullopt, "L0 x0 x10 x10 x20 x20 x30 U30" },
        { "reads always fail", 3, { brightness50 }, {}, 7, DDCReply::transportFailed(7), std::nullopt,
            "L0 w0 w10 r100 w100 w110 r200 w200 w210 r300 U300" },
        { "null message", 3, { nullMessage, brightness50 }, {}, 0, DDCReply::nullMessage(), false,
            "L0 w0 w10 r100 U100" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script(c.replies, DDC { 90ms, 55ms, c.readAttempts });
        link->failWrites(c.writeStatuses);
        scripted->setReadResult(c.readResult);

        EXPECT_EQ(QCoro::waitFor(session->get(VCP::brightness)), c.expected);
        EXPECT_EQ(session->readsAreAnswered(), c.answered);
        EXPECT_EQ(link->timeline(), c.timeline);
        for (const QByteArray& written : scripted->written())
            EXPECT_EQ(written, bytes({ 0x82, 0x01, 0x10, 0xAC }));
        EXPECT_EQ(scripted->writtenAddresses(), QList<std::uint8_t>(scripted->written().size(), 0x51));
    }
}

TEST_F(DDCSessionTest, SetWritesTwiceAndPacesTheNextRequestEvenWhenItFailed)
{
    script({ brightness50 });
    scripted->setWriteResult(-5);
    EXPECT_FALSE(QCoro::waitFor(session->set(VCP::brightness, 50)));
    scripted->setWriteResult(0);
    EXPECT_EQ(QCoro::waitFor(session->get(0x10)), DDCReply::value(50, 100));
    EXPECT_EQ(link->timeline(), QStringLiteral("L0 x0 x10 U10 L10 w65 w75 r165 U165"));
    EXPECT_EQ(scripted->written().front(), bytes({ 0x84, 0x03, 0x10, 0x00, 0x32, 0x9A }));

    EXPECT_TRUE(QCoro::waitFor(session->set(0xF4, 0x90, DDC::lgSourceAddress)));
    EXPECT_EQ(scripted->written().last(), bytes({ 0x84, 0x03, 0xF4, 0x00, 0x90, 0xDD }));
    EXPECT_EQ(scripted->writtenAddresses().mid(4), (QList<std::uint8_t> { 0x50, 0x50 }));
}

TEST_F(DDCSessionTest, CallersAreServedOneTransactionAtATimeWithWritesInArrivalOrder)
{
    script({ brightness50 });
    HeldStep onTheWire;
    onTheWire.arm(*link);
    auto read = session->get(VCP::brightness);
    onTheWire.waitUntilReached();
    auto write = session->set(VCP::contrast, 70);
    onTheWire.release();
    EXPECT_EQ(QCoro::waitFor(read), DDCReply::value(50, 100));
    EXPECT_TRUE(QCoro::waitFor(write));
    // A set asked while a read is on the wire starts only after the read's reply came in, at least 55 ms
    // after the read's request.
    EXPECT_EQ(link->timeline(), QStringLiteral("L0 w0 w10 r100 U100 L100 w100 w110 U110"));

    std::vector<QCoro::Task<bool>> writes;
    for (std::uint16_t value = 1; value <= 5; ++value)
        writes.push_back(session->set(VCP::audioVolume, value));
    for (auto& task : writes)
        EXPECT_TRUE(QCoro::waitFor(task));
    const QList<QByteArray> written = scripted->written().mid(4);
    ASSERT_EQ(written.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(written[i], DDC::setRequest(0x62, i / 2 + 1, 0x51)) << i;
}

// A level asked for goes out before reads queued earlier; writes keep their order, and so do reads.
TEST_F(DDCSessionTest, WritesGoAheadOfQueuedReads)
{
    script({ brightness50, vcpReply(0x12, 75, 100), vcpReply(0x62, 30, 100) });
    HeldStep onTheWire;
    onTheWire.arm(*link);
    auto first = session->get(VCP::brightness);
    onTheWire.waitUntilReached();
    auto contrast = session->get(VCP::contrast);
    auto dim = session->set(VCP::brightness, 20);
    auto volume = session->get(VCP::audioVolume);
    auto dimmer = session->set(VCP::brightness, 10);
    onTheWire.release();
    EXPECT_EQ(QCoro::waitFor(first), DDCReply::value(50, 100));
    EXPECT_TRUE(QCoro::waitFor(dim));
    EXPECT_TRUE(QCoro::waitFor(dimmer));
    EXPECT_EQ(QCoro::waitFor(contrast), DDCReply::value(75, 100));
    EXPECT_EQ(QCoro::waitFor(volume), DDCReply::value(30, 100));

    const QByteArray getContrast = bytes({ 0x82, 0x01, 0x12, 0xAE });
    const QByteArray getVolume = bytes({ 0x82, 0x01, 0x62, 0xDE });
    const QList<QByteArray> expected { DDC::setRequest(0x10, 20, 0x51), DDC::setRequest(0x10, 20, 0x51),
        DDC::setRequest(0x10, 10, 0x51), DDC::setRequest(0x10, 10, 0x51), getContrast, getContrast, getVolume,
        getVolume };
    EXPECT_EQ(scripted->written().mid(2), expected);
    EXPECT_EQ(link->timeline().toStdString(),
        "L0 w0 w10 r100 U100 L100 w100 w110 U110 L110 w165 w175 U175 L175 w230 w240 r330 U330 "
        "L330 w330 w340 r430 U430");
}

// While writes come first, reads wait however long the writes take; reads the session turns away are
// answered at once all the same.
TEST_F(DDCSessionTest, ReadsWaitWhileWritesComeFirst)
{
    script({ brightness50, brightness50, brightness50 });
    std::optional<DDCSession::WritesFirst> writesFirst = session->writesFirst();
    auto read = session->get(VCP::brightness);
    EXPECT_TRUE(QCoro::waitFor(session->set(VCP::contrast, 70)));
    EXPECT_TRUE(QCoro::waitFor(session->set(VCP::contrast, 71)));
    EXPECT_EQ(scripted->written(),
        (QList<QByteArray> { DDC::setRequest(0x12, 70, 0x51), DDC::setRequest(0x12, 70, 0x51),
            DDC::setRequest(0x12, 71, 0x51), DDC::setRequest(0x12, 71, 0x51) }))
        << "the read still waits";
    writesFirst.reset();
    EXPECT_EQ(QCoro::waitFor(read), DDCReply::value(50, 100));

    // A hold moved on counts once.
    std::optional<QCoro::Task<DDCReply>> later;
    {
        DDCSession::WritesFirst held = session->writesFirst();
        DDCSession::WritesFirst moved = std::move(held);
        held = session->writesFirst();
        held = std::move(moved);
        later = session->get(VCP::brightness);
        EXPECT_TRUE(QCoro::waitFor(session->set(VCP::contrast, 72)));
    }
    EXPECT_EQ(QCoro::waitFor(std::move(*later)), DDCReply::value(50, 100));

    const DDCSession::WritesFirst held = session->writesFirst();
    auto refused = session->get(VCP::brightness);
    const qsizetype written = scripted->written().size();
    session->windDown(clock->monotonic());
    EXPECT_EQ(QCoro::waitFor(refused), DDCReply::transportFailed(-1));
    EXPECT_EQ(scripted->written().size(), written);
    session->resume();
    auto waiting = session->get(VCP::brightness);
    session->close();
    EXPECT_EQ(QCoro::waitFor(waiting), DDCReply::transportFailed(-1));
    EXPECT_EQ(scripted->written().size(), written);
}

TEST_F(DDCSessionTest, ACallerThatGoesAwayNeverBlocksTheNext)
{
    script({ elevenZeros, elevenZeros, elevenZeros, brightness50 });
    {
        auto abandoned = session->get(VCP::brightness);
    }
    EXPECT_EQ(QCoro::waitFor(session->get(VCP::brightness)), DDCReply::value(50, 100));
    EXPECT_EQ(link->timeline(),
        QStringLiteral("L0 w0 w10 r100 w155 w165 r255 w310 w320 r410 U410 L410 w410 w420 r510 U510"));
    EXPECT_EQ(session->readsAreAnswered(), true);
}

TEST_F(DDCSessionTest, ClosingFinishesTheTransactionOnTheWireAndAnswersTheRestAtOnce)
{
    struct Case
    {
        const char* name;
        // What the first transaction is and how it is asked for.
        std::function<QCoro::Task<bool>(DDCSession&)> first;
        bool firstDone;
        QString timeline;
    };
    const Case cases[] = {
        { "a set", [](DDCSession& s) { return s.set(VCP::brightness, 1); }, true, "L0 w0 w10 U10" },
        // Nobody waits for a read's answer: neither the copy of its request nor the reply read goes out.
        { "a read",
            [](DDCSession& s) -> QCoro::Task<bool> { co_return (co_await s.get(VCP::brightness)).isValue(); },
            false, "L0 w0 U10" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script({ elevenZeros, elevenZeros, elevenZeros });
        // The owner closes the session while the first transaction is on the wire, the others queued.
        DDCSession* const closing = session.get();
        HeldStep onTheWire;
        onTheWire.arm(*link, [closing] { closing->close(); });
        auto first = c.first(*session);
        onTheWire.waitUntilReached();
        auto second = session->set(VCP::brightness, 2);
        auto third = session->get(VCP::contrast);
        onTheWire.release();
        EXPECT_EQ(QCoro::waitFor(first), c.firstDone);
        EXPECT_FALSE(QCoro::waitFor(second));
        EXPECT_EQ(QCoro::waitFor(third), DDCReply::transportFailed(-1));
        session->close();
        EXPECT_EQ(link->timeline(), c.timeline);
        EXPECT_EQ(link.use_count(), 1);
    }
}

TEST_F(DDCSessionTest, WindingDownStopsReadsAndWritesPastTheirTime)
{
    script({ brightness50 });
    clock->sleepFor(1s);
    // Asked before the wind-down, while a read is on the wire: a capabilities read and two writes.
    DDCSession* const winding = session.get();
    HeldStep onTheWire;
    onTheWire.arm(*link, [winding] { winding->windDown(1050ms); });
    auto read = session->get(VCP::brightness);
    onTheWire.waitUntilReached();
    auto capabilities = session->capabilities(48);
    auto early = session->set(VCP::brightness, 10);
    auto late = session->set(VCP::contrast, 20);
    auto verify = session->setAndVerify(VCP::audioVolume, 30);
    onTheWire.release();
    EXPECT_EQ(QCoro::waitFor(read), DDCReply::transportFailed(-1))
        << "nothing more of the read after the wind-down";
    EXPECT_EQ(QCoro::waitFor(capabilities), std::nullopt);
    EXPECT_TRUE(QCoro::waitFor(early));
    // The early write's turn comes at 1010, paced after the read's request; the late one's at 1075, past
    // the bound.
    EXPECT_FALSE(QCoro::waitFor(late));
    EXPECT_EQ(QCoro::waitFor(verify), std::nullopt);
    EXPECT_EQ(link->timeline(), QStringLiteral("L1000 w1000 U1010 L1010 w1065 w1075 U1075"));
    EXPECT_FALSE(session->takesReads());
    EXPECT_EQ(session->lastWritten(0x10), 10);
    EXPECT_EQ(session->lastWritten(0x12), std::nullopt);
    EXPECT_EQ(session->readsAreAnswered(), std::nullopt) << "a read cut short says nothing of the monitor";

    // Given back, the session reads and writes again.
    session->resume();
    EXPECT_TRUE(session->takesReads());
    EXPECT_EQ(QCoro::waitFor(session->get(VCP::brightness)), DDCReply::value(50, 100));
    EXPECT_TRUE(QCoro::waitFor(session->set(VCP::contrast, 20)));
    EXPECT_EQ(session->lastWritten(0x12), 20);
}

// Once the way out begins, a transaction whose answer nobody will use puts nothing more on the wire; a
// write that has begun goes out whole.
TEST_F(DDCSessionTest, ATransactionOnTheWayOutStopsAtItsNextStepUnlessItIsAWrite)
{
    const auto read
        = [](DDCSession& s) -> QCoro::Task<bool> { co_return (co_await s.get(VCP::brightness)).isValue(); };
    const auto capabilities
        = [](DDCSession& s) -> QCoro::Task<bool> { co_return (co_await s.capabilities(4)).has_value(); };
    const auto write = [](DDCSession& s) { return s.set(VCP::brightness, 1); };
    struct Case
    {
        const char* name;
        bool closing;
        // The bus steps the transaction takes before the way out begins.
        int steps;
        std::function<QCoro::Task<bool>(DDCSession&)> ask;
        bool done;
        QString timeline;
    };
    const Case cases[] = {
        { "wound down after a read's request", false, 1, read, false, "L0 w0 U10" },
        { "wound down after its copy", false, 2, read, false, "L0 w0 w10 U100" },
        { "closed after a read's request", true, 1, read, false, "L0 w0 U10" },
        { "closed after its copy", true, 2, read, false, "L0 w0 w10 U100" },
        { "wound down after a capabilities request", false, 1, capabilities, false, "L0 w0 U10" },
        { "closed after its copy", true, 2, capabilities, false, "L0 w0 w10 U100" },
        { "closed after a write's first copy", true, 1, write, true, "L0 w0 w10 U10" },
        { "wound down after a write's first copy", false, 1, write, true, "L0 w0 w10 U10" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script({ brightness50, capabilitiesFragment(0, "(vcp(10))") });
        DDCSession* const leaving = session.get();
        VirtualClock* const time = clock.get();
        const std::function<void()> goOut = [&c, leaving, time] {
            if (c.closing)
                leaving->close();
            else
                leaving->windDown(time->monotonic());
        };
        StampedTransport* const wire = link.get();
        if (c.steps == 1)
            link->onNextStep(goOut);
        else
            link->onNextStep([wire, goOut] { wire->onNextStep(goOut); });
        EXPECT_EQ(QCoro::waitFor(c.ask(*session)), c.done);
        session->close();
        EXPECT_EQ(link->timeline(), c.timeline);
    }
}

// A write whose turn comes just when the way out's time is up stays off the wire.
TEST_F(DDCSessionTest, AWriteWhoseTurnComesAtTheBoundStaysOff)
{
    struct Case
    {
        const char* name;
        Clock::Duration writesUntil;
        bool written;
    };
    const Case cases[] = {
        { "at the bound", 1000ms, false },
        { "just before it", 1000ms + 1ns, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script({});
        clock->sleepFor(1s);
        session->windDown(c.writesUntil);
        EXPECT_EQ(session->takesWrites(), c.written);
        EXPECT_EQ(QCoro::waitFor(session->set(VCP::brightness, 10)), c.written);
        EXPECT_EQ(scripted->written().size(), c.written ? 2 : 0);
    }
}

TEST_F(DDCSessionTest, ReplacingTheLinkForgetsWhatWasLearned)
{
    script({ brightness50 });
    EXPECT_EQ(session->displayID(), QStringLiteral("/sys/card0-DP-1"));
    EXPECT_TRUE(QCoro::waitFor(session->get(VCP::brightness)).isValue());
    EXPECT_TRUE(QCoro::waitFor(session->set(VCP::brightness, 20)));
    ASSERT_EQ(session->readsAreAnswered(), true);

    auto otherScripted
        = std::make_shared<ScriptedTransport>(QStringLiteral("/sys/card0-DP-2"), QList<QByteArray> {});
    auto other = std::make_shared<StampedTransport>(otherScripted, *clock);
    session->replaceTransport(other);
    EXPECT_EQ(session->displayID(), QStringLiteral("/sys/card0-DP-2"));
    EXPECT_EQ(session->readsAreAnswered(), std::nullopt);
    // Written at once: the old link's last write does not pace the new one.
    EXPECT_TRUE(QCoro::waitFor(session->set(VCP::brightness, 30)));
    EXPECT_EQ(other->timeline(), QStringLiteral("L110 w110 w120 U120"));
    EXPECT_EQ(scripted->written().size(), 4);
}

TEST_F(DDCSessionTest, ALinkReplacedMidTransactionKeepsNothingFromIt)
{
    script({ brightness50 });
    auto otherScripted
        = std::make_shared<ScriptedTransport>(QStringLiteral("/sys/card0-DP-2"), QList<QByteArray> {});
    auto other = std::make_shared<StampedTransport>(otherScripted, *clock);

    // The read still goes to the link the request went to, but its answer says nothing of the new one.
    link->onNextStep([&] { session->replaceTransport(other); });
    EXPECT_EQ(QCoro::waitFor(session->get(VCP::brightness)), DDCReply::value(50, 100));
    EXPECT_EQ(link->timeline(), QStringLiteral("L0 w0 w10 r100 U100"));
    EXPECT_EQ(session->readsAreAnswered(), std::nullopt);

    // Nor does the old link's write pace the new one.
    other->onNextStep([&] { session->replaceTransport(link); });
    auto write = session->set(VCP::brightness, 10);
    auto read = session->get(VCP::brightness);
    EXPECT_TRUE(QCoro::waitFor(write));
    EXPECT_EQ(QCoro::waitFor(read), DDCReply::noReply(QByteArray()));
    EXPECT_EQ(other->timeline(), QStringLiteral("L100 w100 w110 U110"));
    EXPECT_TRUE(link->timeline().startsWith(QStringLiteral("L0 w0 w10 r100 U100 L110 w110 w120 r210")));
}

TEST_F(DDCSessionTest, PacingBelongsToTheBus)
{
    struct Case
    {
        const char* name;
        bool midTransaction;
    };
    for (const Case c : { Case { "replaced while a set is on the wire", true },
             Case { "replaced between transactions", false } }) {
        SCOPED_TRACE(c.name);
        script({});
        // A new link to the same adapter, as a rescan after a hotplug gives.
        auto sameBus = std::make_shared<StampedTransport>(
            std::make_shared<ScriptedTransport>(link->id(), QList<QByteArray> { brightness50 }), *clock);
        if (c.midTransaction)
            link->onNextStep([&] { session->replaceTransport(sameBus); });
        EXPECT_TRUE(QCoro::waitFor(session->set(VCP::brightness, 10)));
        if (!c.midTransaction)
            session->replaceTransport(sameBus);
        EXPECT_EQ(link->timeline(), QStringLiteral("L0 w0 w10 U10"));

        // The second copy of the set went out at 10: the next request waits until 65.
        EXPECT_EQ(QCoro::waitFor(session->get(VCP::brightness)), DDCReply::value(50, 100));
        EXPECT_EQ(sameBus->timeline(), QStringLiteral("L10 w65 w75 r165 U165"));
        EXPECT_EQ(session->readsAreAnswered(), true);
    }
}

TEST_F(DDCSessionTest, SetAndVerifyEndsWithItsSession)
{
    script({ vcpReply(0x10, 51, 100) });
    // Closed while the set is on the wire: the set goes out whole, but nothing more is asked of the link.
    DDCSession* const closing = session.get();
    link->onNextStep([closing] { closing->close(); });
    auto verify = session->setAndVerify(VCP::brightness, 50);
    EXPECT_EQ(QCoro::waitFor(verify), std::nullopt);
    session.reset();
    EXPECT_EQ(scripted->written().size(), 2);
    EXPECT_EQ(link->timeline(), QStringLiteral("L0 w0 w10 U10"));
}

// The read-back's pause runs on the clock; the session's owner closes it and lets the clock go meanwhile.
TEST_F(DDCSessionTest, AReadBackPausingWhenItsSessionClosesEndsWithTheClock)
{
    script({ brightness50 });
    clock->setAutoAdvance(false);
    auto verify = session->setAndVerify(VCP::brightness, 50);
    // The set's copies are 10 ms apart; then the pause before the read-back begins.
    clock->waitForBlockedSleepers(1);
    clock->advance(10ms);
    ASSERT_TRUE(Testing::runUntil([&] { return clock->pendingSleepers() == 1; }));
    session->close();
    clock.reset();
    ASSERT_TRUE(Testing::runUntil([&] { return verify.isReady(); }));
    EXPECT_EQ(QCoro::waitFor(verify), std::nullopt);
    EXPECT_EQ(link->timeline(), QStringLiteral("L0 w0 w10 U10"));
}

// The owner ends the session while tasks still hold it; its thread, link and clock must be free to go then.
TEST_F(DDCSessionTest, AClosedSessionLetsGoOfItsLinkAndTouchesNothingMore)
{
    script({ brightness50, brightness50 });
    // Closed while the verify's set is on the wire, with a read queued behind it.
    DDCSession* const closing = session.get();
    link->onNextStep([closing] { closing->close(); });
    auto verify = session->setAndVerify(VCP::brightness, 50);
    auto read = session->get(VCP::brightness);
    EXPECT_EQ(QCoro::waitFor(verify), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(read), DDCReply::transportFailed(-1));
    session->close();
    // The set went out whole; the thread has ended and the link is the test's alone.
    EXPECT_EQ(scripted->written().size(), 2);
    EXPECT_EQ(link.use_count(), 1);
    const QString before = link->timeline();
    clock.reset();

    EXPECT_EQ(QCoro::waitFor(session->get(VCP::brightness)).kind(), DDCReply::Kind::transportFailed);
    EXPECT_FALSE(QCoro::waitFor(session->set(VCP::brightness, 10)));
    EXPECT_EQ(QCoro::waitFor(session->capabilities(4)), std::nullopt);
    session->replaceTransport(
        std::make_shared<ScriptedTransport>(QStringLiteral("/sys/card0-DP-2"), QList<QByteArray>()));
    EXPECT_EQ(QCoro::waitFor(session->get(VCP::brightness)).kind(), DDCReply::Kind::transportFailed);
    EXPECT_EQ(link->timeline(), before);
    EXPECT_EQ(session->displayID(), QStringLiteral("/sys/card0-DP-1"));
}

TEST_F(DDCSessionTest, CapabilitiesString)
{
    const QByteArray first(32, 'a');
    const QByteArray second(32, 'b');
    const QString seventy
        = QString(32, QLatin1Char('a')) + QString(32, QLatin1Char('b')) + QStringLiteral("(end)!");
    const QByteArray garbage = bytes({ 0x6E, 0x88, 0xE3, 0x00, 0x20, 0x01, 0x02 }) + QByteArray(31, '\x7F');

    struct Case
    {
        const char* name;
        int maxFragments;
        QList<QByteArray> replies;
        std::int32_t readResult;
        std::optional<QString> expected;
        // The offset of every request written, once per copy.
        QList<int> offsets;
    };
    const Case cases[] = {
        { "three fragments ending in NUL", 48,
            { capabilitiesFragment(0, first), capabilitiesFragment(32, second),
                capabilitiesFragment(64, QByteArray("(end)!\0", 7)) },
            0, seventy, { 0, 0, 32, 32, 64, 64 } },
        { "ends with an empty fragment", 48,
            { capabilitiesFragment(0, first), capabilitiesFragment(32, QByteArray()) }, 0,
            QString(32, QLatin1Char('a')), { 0, 0, 32, 32 } },
        { "no fragments asked for", 0, { capabilitiesFragment(0, first) }, 0, std::nullopt, {} },
        { "negative count", -1, { capabilitiesFragment(0, first) }, 0, std::nullopt, {} },
        { "empty first fragment", 48, { capabilitiesFragment(0, QByteArray()) }, 0, std::nullopt, { 0, 0 } },
        { "never ends", 3,
            { capabilitiesFragment(0, first), capabilitiesFragment(32, first),
                capabilitiesFragment(64, first), capabilitiesFragment(96, first) },
            0, QString(96, QLatin1Char('a')), { 0, 0, 32, 32, 64, 64 } },
        { "unusable fragment asked for again", 48,
            { capabilitiesFragment(0, first), garbage, capabilitiesFragment(32, QByteArray("x\0", 2)) }, 0,
            QString(32, QLatin1Char('a')) + QLatin1Char('x'), { 0, 0, 32, 32, 32, 32 } },
        { "fails in the middle", 48, { capabilitiesFragment(0, first), garbage, garbage, garbage }, 0,
            std::nullopt, { 0, 0, 32, 32, 32, 32, 32, 32 } },
        { "null message", 48, { capabilitiesFragment(0, first), nullMessage + QByteArray(27, '\0') }, 0,
            std::nullopt, { 0, 0, 32, 32 } },
        { "read fails", 48, { capabilitiesFragment(0, first) }, 5, std::nullopt, { 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script(c.replies);
        scripted->setReadResult(c.readResult);
        EXPECT_EQ(QCoro::waitFor(session->capabilities(c.maxFragments)), c.expected);
        QList<int> offsets;
        for (const QByteArray& written : scripted->written()) {
            ASSERT_EQ(written.size(), 5);
            EXPECT_EQ(written, DDC::frame(written.mid(1, 3), 0x51));
            offsets.append(
                static_cast<std::uint8_t>(written[2]) << 8 | static_cast<std::uint8_t>(written[3]));
        }
        EXPECT_EQ(offsets, c.offsets);
        EXPECT_EQ(session->readsAreAnswered(), std::nullopt);
    }
}

TEST_F(DDCSessionTest, CapabilitiesTimingAndFailedWrites)
{
    script({ capabilitiesFragment(0, QByteArray(32, 'a')), QByteArray(38, '\0'),
        capabilitiesFragment(32, QByteArray("z\0", 2)) });
    EXPECT_EQ(QCoro::waitFor(session->capabilities(48)), QString(32, QLatin1Char('a')) + QLatin1Char('z'));
    EXPECT_EQ(link->timeline(), QStringLiteral("L0 w0 w10 r100 w100 w110 r200 w255 w265 r355 U355"));

    // A request that could not be written ends the read at once and drops what was gathered.
    script({ capabilitiesFragment(0, QByteArray(32, 'a')) });
    link->failWrites({ 0, 0, -5, -6 });
    EXPECT_EQ(QCoro::waitFor(session->capabilities(48)), std::nullopt);
    EXPECT_EQ(scripted->written().size(), 4);
}

TEST_F(DDCSessionTest, SetAndVerify)
{
    struct Case
    {
        const char* name;
        QList<QByteArray> replies;
        bool writeFails;
        std::optional<bool> expected;
        int writes;
    };
    const Case cases[] = {
        { "read back 2 above", { vcpReply(0x10, 52, 100) }, false, true, 4 },
        { "read back 2 below", { vcpReply(0x10, 48, 100) }, false, true, 4 },
        { "read back 3 above", { vcpReply(0x10, 53, 100) }, false, false, 4 },
        { "no usable reply", { elevenZeros, elevenZeros, elevenZeros }, false, std::nullopt, 8 },
        { "write failed", {}, true, false, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script(c.replies);
        scripted->setWriteResult(c.writeFails ? -5 : 0);
        EXPECT_EQ(QCoro::waitFor(session->setAndVerify(VCP::brightness, 50)), c.expected);
        EXPECT_EQ(scripted->written().size(), c.writes);
    }

    // The read-back starts a reply delay after the write.
    script({ vcpReply(0x10, 0, 100) });
    EXPECT_EQ(QCoro::waitFor(session->setAndVerify(VCP::brightness, 1)), true);
    EXPECT_EQ(link->timeline(), QStringLiteral("L0 w0 w10 U10 L100 w100 w110 r200 U200"));
}

TEST_F(DDCSessionTest, SetAndVerifyCannotTellWhenReadsGetNullMessages)
{
    script({ nullMessage, brightness50 });
    EXPECT_EQ(QCoro::waitFor(session->get(VCP::brightness)), DDCReply::nullMessage());
    EXPECT_EQ(QCoro::waitFor(session->setAndVerify(VCP::brightness, 50)), std::nullopt);
    EXPECT_EQ(scripted->written().size(), 4);
}
