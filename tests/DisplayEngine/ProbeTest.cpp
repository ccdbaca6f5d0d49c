#include "DisplayEngine/Probe.h"

#include "DDCTestSupport.h"
#include "DisplayEngine/DDCSession.h"
#include "DisplayEngine/ScriptedTransport.h"
#include "Platform/Simulated/VirtualClock.h"

#include <QCoroTask>
#include <atomic>
#include <cerrno>
#include <future>
#include <gtest/gtest.h>
#include <memory>

using namespace Lumivane;

namespace Lumivane {

static void PrintTo(const Capability& capability, std::ostream* out)
{
    *out << int(capability.state) << " \"" << capability.explanation.toStdString() << "\"";
}

} // namespace Lumivane

namespace {

const DisplayIdentity dell { 0x10AC, 0xA0C4, 0x4C4A3233, QStringLiteral("DELL U2720Q"), false, 0 };

QByteArray filled(char byte)
{
    return QByteArray(11, byte);
}

QByteArray nullMessage()
{
    return bytes({ 0x6E, 0x80, 0xBE });
}

// A probe over a scripted link, with the display awake unless a test says otherwise.
struct ProbeRig
{
    explicit ProbeRig(QList<QByteArray> replies, DisplayIdentity identity = dell)
        : transport(std::make_shared<ScriptedTransport>(QStringLiteral("scripted"), std::move(replies)))
        , session(std::make_shared<DDCSession>(transport, clock))
        , probe(
              session, std::move(identity), 7, [this](std::uint32_t id) { return id == 7 && asleep.load(); })
    { }

    Capability ask(VCP code = VCP::brightness) { return QCoro::waitFor(probe.capability(code)); }
    qsizetype requests() const { return transport->written().size(); }

    VirtualClock clock;
    std::atomic<bool> asleep = false;
    std::shared_ptr<ScriptedTransport> transport;
    std::shared_ptr<DDCSession> session;
    Probe probe;
};

// A link whose first read waits until the test lets it go, so that a test can act while a
// measurement is under way. That read brings a valid value; later reads bring nothing.
class HeldTransport final : public DisplayTransport
{
public:
    QString id() const override { return QStringLiteral("held"); }
    DDCRoute route() const override { return DDCRoute::direct; }
    std::int32_t write(const QByteArray&, std::uint8_t) override
    {
        ++m_writes;
        return 0;
    }
    I2CReadResult read(int) override
    {
        if (m_reads++ > 0)
            return {};
        m_reading.set_value();
        m_released.wait();
        return { 0, vcpReply(0x10, 30, 100) };
    }

    void waitUntilReading() { m_readingStarted.wait(); }
    void release() { m_release.set_value(); }
    int writes() const { return m_writes; }

private:
    std::promise<void> m_reading;
    std::future<void> m_readingStarted = m_reading.get_future();
    std::promise<void> m_release;
    std::future<void> m_released = m_release.get_future();
    std::atomic<int> m_writes = 0;
    std::atomic<int> m_reads = 0;
};

} // namespace

TEST(Probe, ReadOutcomeDecidesTheCapability)
{
    struct Case
    {
        const char* what;
        QList<QByteArray> replies;
        std::int32_t writeStatus;
        std::int32_t readStatus;
        Capability expected;
        // The request copies written; 0 for any.
        qsizetype requests = 0;
    };
    // The result code 0x01 with the checksum made over it.
    QByteArray unsupportedReply = vcpReply(0x10, 0, 0);
    unsupportedReply[3] = 0x01;
    unsupportedReply[10] = char(unsupportedReply[10] ^ 0x01);
    const Case cases[] = {
        { "valid value", { vcpReply(0x10, 50, 100) }, 0, 0, Capability::full() },
        { "zero filler", { filled(0x00), filled(0x00), filled(0x00) }, 0, 0, Capability::asleep() },
        { "0xC0 filler", { filled(char(0xC0)), filled(char(0xC0)), filled(char(0xC0)) }, 0, 0,
            Capability::asleep() },
        { "nothing read", {}, 0, 0, Capability::asleep() },
        { "0xFF bytes", { filled(char(0xFF)), filled(char(0xFF)), filled(char(0xFF)) }, 0, 0,
            Capability::writeOnly() },
        { "reply for another code",
            { vcpReply(0x12, 50, 100), vcpReply(0x12, 50, 100), vcpReply(0x12, 50, 100) }, 0, 0,
            Capability::writeOnly() },
        // The monitor reads fine but has no level for the code: asked once, as before it takes writes.
        { "unsupported code", { unsupportedReply, vcpReply(0x10, 50, 100) }, 0, 0, Capability::writeOnly(),
            2 },
        { "null message", { nullMessage() }, 0, 0, Capability::ddcDisabled(dell.name, dell.vendor) },
        // The bus's failure is said in words, with its number for a report.
        { "read fails", {}, 0, EIO, Capability::unreachable("its I2C bus failed, error 5") },
        { "writes fail", {}, -1, 0, Capability::unreachable("its I2C bus failed, error -1") },
        { "no device at the address", {}, 0, ENXIO,
            Capability::unreachable("nothing answered on its I2C bus, error 6") },
        { "no acknowledgement", {}, 0, EREMOTEIO,
            Capability::unreachable("nothing answered on its I2C bus, error 121") },
        { "bus timed out", {}, ETIMEDOUT, 0, Capability::unreachable("its I2C bus timed out, error 110") },
        { "bus held", {}, 0, EBUSY,
            Capability::unreachable("another program is using its I2C bus, error 16") },
        { "adapter gone", {}, 0, ENODEV, Capability::unreachable("its I2C bus is gone, error 19") },
        // The adapter may not be opened by this user: the remedy says how to allow it.
        { "open refused on write", {}, EACCES, 0, Capability::noAccess() },
        { "open refused on read", {}, 0, EACCES, Capability::noAccess() },
        { "open not permitted", {}, EPERM, 0, Capability::noAccess() },
    };
    for (const auto& c : cases) {
        ProbeRig rig(c.replies);
        rig.transport->setWriteResult(c.writeStatus);
        rig.transport->setReadResult(c.readStatus);
        EXPECT_EQ(rig.ask(), c.expected) << c.what;
        EXPECT_GT(rig.requests(), 0) << c.what;
        if (c.requests > 0) {
            EXPECT_EQ(rig.requests(), c.requests) << c.what;
        }
    }
}

TEST(Probe, BuiltInDisplayNeedsNoBusTraffic)
{
    DisplayIdentity panel = dell;
    panel.isBuiltIn = true;
    ProbeRig rig({}, panel);
    rig.asleep = true;
    EXPECT_EQ(QCoro::waitFor(rig.probe.overall()), Capability::builtIn());
    EXPECT_EQ(rig.requests(), 0);
}

TEST(Probe, AsleepIsMeasuredAgainAndOtherResultsAreKept)
{
    ProbeRig rig(
        { filled(0x00), filled(0x00), filled(0x00), vcpReply(0x10, 50, 100), vcpReply(0x12, 70, 100) });

    rig.asleep = true;
    EXPECT_EQ(rig.ask(), Capability::asleep());
    EXPECT_EQ(rig.requests(), 0);

    // Awake, but still answering with filler: asleep again, and asked again next time.
    rig.asleep = false;
    EXPECT_EQ(rig.ask(), Capability::asleep());
    const qsizetype afterFiller = rig.requests();
    EXPECT_GT(afterFiller, 0);

    EXPECT_EQ(rig.ask(), Capability::full());
    const qsizetype afterFull = rig.requests();
    EXPECT_GT(afterFull, afterFiller);

    // Kept per code: brightness is not measured again, contrast is measured on its own.
    rig.asleep = true;
    EXPECT_EQ(rig.ask(), Capability::full());
    EXPECT_EQ(rig.requests(), afterFull);
    rig.asleep = false;
    EXPECT_EQ(rig.ask(VCP::contrast), Capability::full());
    EXPECT_GT(rig.requests(), afterFull);
}

TEST(Probe, InvalidateMeasuresAgain)
{
    ProbeRig rig({ vcpReply(0x10, 50, 100), nullMessage() });
    EXPECT_EQ(QCoro::waitFor(rig.probe.overall()), Capability::full());
    const qsizetype afterFirst = rig.requests();

    rig.probe.invalidate();
    EXPECT_EQ(QCoro::waitFor(rig.probe.overall()), Capability::ddcDisabled(dell.name, dell.vendor));
    EXPECT_GT(rig.requests(), afterFirst);
}

TEST(Probe, MeasurementBegunBeforeInvalidateIsNotKept)
{
    VirtualClock clock;
    const auto transport = std::make_shared<HeldTransport>();
    const auto session = std::make_shared<DDCSession>(transport, clock);
    Probe probe(session, dell, 7, [](std::uint32_t) { return false; });

    auto measuring = probe.overall();
    transport->waitUntilReading();
    probe.invalidate();
    transport->release();
    EXPECT_EQ(QCoro::waitFor(std::move(measuring)), Capability::full());
    const int writes = transport->writes();

    // The link answers every later read with nothing, so only a new measurement can say asleep.
    EXPECT_EQ(QCoro::waitFor(probe.overall()), Capability::asleep());
    EXPECT_GT(transport->writes(), writes);
}

TEST(Probe, MeasurementOutlivesItsProbe)
{
    VirtualClock clock;
    const auto transport = std::make_shared<HeldTransport>();
    const auto session = std::make_shared<DDCSession>(transport, clock);
    auto probe = std::make_unique<Probe>(session, dell, 7, [](std::uint32_t) { return false; });

    auto measuring = probe->overall();
    transport->waitUntilReading();
    probe.reset();
    transport->release();
    EXPECT_EQ(QCoro::waitFor(std::move(measuring)), Capability::full());
}

// A read the session turned away on the way out is no measurement: once reads are taken again the display
// is measured, not reported unreachable.
TEST(Probe, AReadTurnedAwayIsNotKept)
{
    ProbeRig rig({ vcpReply(0x10, 50, 100) });
    rig.session->windDown(Clock::Duration::max());
    EXPECT_EQ(rig.ask().state, Capability::State::unreachable);
    EXPECT_EQ(rig.requests(), 0);

    rig.session->resume();
    EXPECT_EQ(rig.ask(), Capability::full());
    EXPECT_GT(rig.requests(), 0);
}
