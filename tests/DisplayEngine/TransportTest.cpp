/*
 * Tests the links beneath a DDC session and how they are found. ScriptedTransport is checked as a
 * queue of canned replies; DDCRoute turns a provider class into a route and a chip address;
 * AVServiceTransport puts that address on the calls it passes to an I2CLink; AVService lists the
 * directory's services and sweeps request variants over them. RecordingLink stands at the bottom
 * and keeps the calls that reach it, so tests can compare addresses, bytes and order. Directories,
 * clocks and links are built inside each test, so no state passes between tests.
 */
#include "DDCTestSupport.h"
#include "DisplayEngine/AVService.h"
#include "DisplayEngine/AVServiceTransport.h"
#include "DisplayEngine/ScriptedTransport.h"
#include "Platform/Simulated/SimulatedAVServiceDirectory.h"
#include "Platform/Simulated/VirtualClock.h"

#include <gtest/gtest.h>
#include <mutex>
#include <optional>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace {

// A platform link that answers every read with one fixed reply and records every call.
class RecordingLink final : public I2CLink
{
public:
    struct Call
    {
        char kind; // 'w' write, 'r' read
        std::uint32_t chip;
        std::uint8_t dataAddress;
        QByteArray bytes;
        // Bytes asked for by a read; 0 for a write.
        int count;
    };

    // Reads return the same answer whatever the count, so padding or cutting to length is left to
    // the caller.
    explicit RecordingLink(I2CReadResult answer = {})
        : m_answer(std::move(answer))
    { }

    QString id() const override { return QStringLiteral("recording"); }
    std::int32_t write(std::uint32_t chip, std::uint8_t dataAddress, const QByteArray& bytes) override
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back({ 'w', chip, dataAddress, bytes, 0 });
        return 0;
    }
    I2CReadResult read(std::uint32_t chip, int count) override
    {
        std::lock_guard lock(m_mutex);
        // A read carries no data address, so 0 is recorded; checks on dataAddress have to pick out
        // the writes.
        m_calls.push_back({ 'r', chip, 0, QByteArray(), count });
        return m_answer;
    }
    // Grants the bus at once and counts the call, so a test can check that locks and unlocks
    // match; it excludes nobody.
    bool lockBus(std::chrono::milliseconds) override
    {
        std::lock_guard lock(m_mutex);
        ++m_locks;
        return true;
    }
    void unlockBus() override
    {
        std::lock_guard lock(m_mutex);
        ++m_unlocks;
    }

    std::vector<Call> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    int locks() const { return m_locks; }
    int unlocks() const { return m_unlocks; }

private:
    // Mutable so that the const calls() can lock it while copying the list.
    mutable std::mutex m_mutex;
    I2CReadResult m_answer;
    std::vector<Call> m_calls;
    int m_locks = 0;
    int m_unlocks = 0;
};

const QString bridgeClass = QStringLiteral("AppleDCPMCDP29XX");

} // namespace

TEST(ScriptedTransport, RepliesArePaddedOrCutAndTakenInOrder)
{
    ScriptedTransport link(
        QStringLiteral("scripted"), { bytes({ 1, 2, 3 }), bytes({ 1, 2, 3, 4, 5, 6, 7, 8 }) });
    struct Read
    {
        int count;
        QByteArray expected;
    };
    // A short reply is filled with zeros and a long one is cut. The 4 bytes cut from the second
    // reply are dropped, not kept for the next read, which finds the script used up and gets no
    // bytes with status 0.
    const Read reads[] = {
        { 5, bytes({ 1, 2, 3, 0, 0 }) },
        { 4, bytes({ 1, 2, 3, 4 }) },
        { 5, QByteArray() },
    };
    for (const Read& r : reads) {
        const I2CReadResult result = link.read(r.count);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.bytes, r.expected);
    }
}

TEST(ScriptedTransport, FailingReadsLeaveTheRepliesAlone)
{
    ScriptedTransport link(QStringLiteral("scripted"), { bytes({ 1, 2, 3 }) });
    link.setReadResult(7);
    for (int i = 0; i < 2; ++i) {
        const I2CReadResult result = link.read(5);
        EXPECT_EQ(result.status, 7);
        EXPECT_TRUE(result.bytes.isEmpty());
    }
    link.setReadResult(0);
    // The reply is still first in line: the two failed reads did not use it up.
    EXPECT_EQ(link.read(3).bytes, bytes({ 1, 2, 3 }));
}

TEST(ScriptedTransport, EveryWriteIsLoggedWithItsDataAddressEvenWhenItFails)
{
    ScriptedTransport link(QStringLiteral("scripted"), {}, DDCRoute::hdmiBridge);
    EXPECT_EQ(link.route(), DDCRoute::hdmiBridge);
    EXPECT_EQ(link.write(bytes({ 0x82, 0x01, 0x10, 0xAC })), 0);
    link.setWriteResult(-5);
    EXPECT_EQ(link.write(bytes({ 0x84 }), DDC::lgSourceAddress), -5);
    EXPECT_EQ(link.written(), (QList<QByteArray> { bytes({ 0x82, 0x01, 0x10, 0xAC }), bytes({ 0x84 }) }));
    // 0x51 is the address used when none is given, 0x50 is the explicit lgSourceAddress; the
    // failed second write is in both lists.
    EXPECT_EQ(link.writtenAddresses(), (QList<std::uint8_t> { 0x51, 0x50 }));
}

TEST(DDCRoute, ProviderClassDecidesRouteAndAddress)
{
    struct Case
    {
        std::optional<QString> providerClass;
        DDCRoute route;
        std::uint32_t chip;
    };
    // The match is exact: the same name in lower case, a null string and no class at all fall back
    // to the direct route.
    const Case cases[] = {
        { bridgeClass, DDCRoute::hdmiBridge, 0xB7 },
        { QStringLiteral("AppleDCPDPTXProxy"), DDCRoute::direct, 0x37 },
        { QStringLiteral("appledcpmcdp29xx"), DDCRoute::direct, 0x37 },
        { QString(), DDCRoute::direct, 0x37 },
        { std::nullopt, DDCRoute::direct, 0x37 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.providerClass.value_or(QStringLiteral("<none>")).toStdString());
        const DDCRoute route(c.providerClass);
        EXPECT_EQ(route, c.route);
        EXPECT_EQ(route.chipAddress(), c.chip);
    }
}

TEST(DDCRoute, TextForms)
{
    EXPECT_EQ(DDCRoute(DDCRoute::direct).rawValue(), QStringLiteral("direct"));
    EXPECT_EQ(DDCRoute(DDCRoute::hdmiBridge).rawValue(), QStringLiteral("hdmiBridge"));
    EXPECT_EQ(DDCRoute(DDCRoute::direct).label(), QStringLiteral("Direct"));
    EXPECT_EQ(DDCRoute(DDCRoute::hdmiBridge).label(), QStringLiteral("This computer's HDMI port"));
    EXPECT_EQ(DDCRoute::fromRawValue(QStringLiteral("direct")), DDCRoute(DDCRoute::direct));
    EXPECT_EQ(DDCRoute::fromRawValue(QStringLiteral("hdmiBridge")), DDCRoute(DDCRoute::hdmiBridge));
    // Parsing is case-sensitive and has no default, unlike the constructor from a provider class,
    // which falls back to direct.
    for (const char* other : { "Direct", "", "hdmibridge" })
        EXPECT_EQ(DDCRoute::fromRawValue(QString::fromLatin1(other)), std::nullopt) << other;
}

TEST(AVServiceTransport, TalksToTheRoutesDeviceAddress)
{
    auto link = std::make_shared<RecordingLink>(I2CReadResult { 0, bytes({ 0x6E, 0x88 }) });
    for (const DDCRoute route : { DDCRoute(DDCRoute::direct), DDCRoute(DDCRoute::hdmiBridge) }) {
        AVServiceTransport transport(QStringLiteral("/sys/card0-DP-1"), route, link);
        EXPECT_EQ(transport.write(bytes({ 0x82 })), 0);
        EXPECT_EQ(transport.write(bytes({ 0x84 }), DDC::lgSourceAddress), 0);
        const I2CReadResult read = transport.read(4);
        EXPECT_EQ(read.status, 0);
        // The reply fills the whole buffer asked for.
        EXPECT_EQ(read.bytes, bytes({ 0x6E, 0x88, 0, 0 }));
    }
    const auto calls = link->calls();
    ASSERT_EQ(calls.size(), 6u);
    // Three calls per route: 0 to 2 go to 0x37 for direct, 3 to 5 to 0xB7 for the bridge.
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].chip, i < 3 ? 0x37u : 0xB7u) << i;
    EXPECT_EQ(calls[0].dataAddress, 0x51);
    EXPECT_EQ(calls[1].dataAddress, 0x50);
    EXPECT_EQ(calls[2].count, 4);
}

TEST(AVServiceTransport, MissingLinkAnswersStatus5)
{
    // Without a link, reads and writes report status 5 and lockBus() returns false, so a caller
    // cannot believe it holds the bus.
    AVServiceTransport transport(QStringLiteral("/sys/card0-DP-1"), DDCRoute::direct, nullptr);
    EXPECT_EQ(transport.write(bytes({ 0x82, 0x01, 0x10, 0xAC })), 5);
    const I2CReadResult read = transport.read(11);
    EXPECT_EQ(read.status, 5);
    EXPECT_TRUE(read.bytes.isEmpty());
    EXPECT_FALSE(transport.lockBus(1s));
}

TEST(AVService, ListsExternalServicesWithTheirRoutes)
{
    SimulatedAVServiceDirectory directory;
    auto first = std::make_shared<RecordingLink>();
    auto second = std::make_shared<RecordingLink>();
    directory.addService({ QStringLiteral("/sys/card0-DP-1"), first, std::nullopt });
    // An entry without a link is left out of the listing, so DP-2 is missing below and the HDMI
    // entry moves up to index 1.
    directory.addService({ QStringLiteral("/sys/card0-DP-2"), nullptr, std::nullopt });
    directory.addService({ QStringLiteral("/sys/card0-HDMI-A-1"), second, bridgeClass });

    EXPECT_TRUE(AVService::isAvailable(directory));
    EXPECT_EQ(AVService::isAvailableDescription(directory), QStringLiteral("available"));
    const auto services = AVService::externalServices(directory);
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(services[0].registryPath, QStringLiteral("/sys/card0-DP-1"));
    EXPECT_EQ(services[0].service, first);
    EXPECT_EQ(services[0].route, DDCRoute::direct);
    EXPECT_EQ(services[1].route, DDCRoute::hdmiBridge);

    auto links = AVServiceTransport::all(directory);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[1].id(), QStringLiteral("/sys/card0-HDMI-A-1"));
    links[1].write(bytes({ 0x82 }));
    EXPECT_EQ(second->calls().at(0).chip, 0xB7u);
}

TEST(AVService, UnavailableDirectoryListsNothing)
{
    SimulatedAVServiceDirectory directory;
    directory.addService(
        { QStringLiteral("/sys/card0-DP-1"), std::make_shared<RecordingLink>(), std::nullopt });
    // The service stays registered; availability alone empties the lists.
    directory.setAvailable(false);
    EXPECT_FALSE(AVService::isAvailable(directory));
    EXPECT_TRUE(AVService::externalServices(directory).empty());
    EXPECT_TRUE(AVServiceTransport::all(directory).empty());
    EXPECT_EQ(AVService::isAvailableDescription(directory),
        QStringLiteral(
            "UNAVAILABLE: the i2c-dev driver is not loaded, so monitors cannot be reached over DDC/CI. "
            "Only software dimming will work until it is loaded."));
}

TEST(AVService, MachineFactsComeFromTheDirectory)
{
    SimulatedAVServiceDirectory directory;
    directory.setHasHDMIBridge(true);
    directory.setCanReachMonitorBuses(false);
    // A bridge can exist with no external monitor listed.
    EXPECT_TRUE(AVService::hasHDMIBridge(directory));
    EXPECT_TRUE(AVService::externalServices(directory).empty());
    EXPECT_FALSE(AVService::isAppleSilicon(directory));
}

TEST(AVService, SweepTriesEveryVariantAndNeverTouchesTheEDIDAddress)
{
    SimulatedAVServiceDirectory directory;
    VirtualClock clock;
    // An empty directory yields no lines and takes no clock time, which the total of 2 * 1840 ms
    // below relies on.
    EXPECT_TRUE(AVService::sweepGet(directory, clock, 0x10).isEmpty());

    auto link = std::make_shared<RecordingLink>(I2CReadResult { 0, vcpReply(0x10, 50, 100) });
    auto failing = std::make_shared<RecordingLink>(I2CReadResult { 5, QByteArray(11, '\0') });
    directory.addService({ QStringLiteral("/sys/card0-DP-1"), link, std::nullopt });
    directory.addService({ QStringLiteral("/sys/card0-DP-2"), failing, std::nullopt });
    const QStringList lines = AVService::sweepGet(directory, clock, 0x10);

    // Each service gives 18 lines: a heading, the EDID line and 16 variants (lead51, checksum, one
    // or two writes, and readOff, two choices each). Index 20 is thus the first variant of the
    // second service.
    ASSERT_EQ(lines.size(), 2 * 18);
    EXPECT_EQ(lines[0], QStringLiteral("service /sys/card0-DP-1  route direct"));
    EXPECT_EQ(lines[1], QStringLiteral("  EDID @0x50: not read over I2C here"));
    EXPECT_EQ(
        lines[2], QStringLiteral("  lead51=n cks=AC writes=1 readOff=51: 6E 88 02 00 10 00 00 64 00 32 F2"));
    EXPECT_EQ(
        lines[17], QStringLiteral("  lead51=y cks=FD writes=2 readOff=00: 6E 88 02 00 10 00 00 64 00 32 F2"));
    EXPECT_EQ(lines[20], QStringLiteral("  lead51=n cks=AC writes=1 readOff=51: read failed 5"));
    // 16 variants of 110 ms, plus 10 ms between the two copies of the 8 double writes.
    EXPECT_EQ(clock.monotonic(), 2 * 1840ms);

    const auto calls = link->calls();
    // Eight variants write once and eight twice, 8 + 16 = 24 writes, and each of the 16 reads
    // once.
    EXPECT_EQ(calls.size(), 24u + 16u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.chip, 0x37u);
        if (call.kind == 'w') {
            EXPECT_EQ(call.dataAddress, 0x51);
        }
    }
    // 0xAC is the XOR of 0x6E, 0x51, 0x82, 0x01 and 0x10; the 0xFD further down leaves 0x51 out of
    // the XOR.
    EXPECT_EQ(calls[0].bytes, bytes({ 0x82, 0x01, 0x10, 0xAC }));
    EXPECT_EQ(calls.back().kind, 'r');
    // The last variant ends in write, write, read, so the third call from the end is its first
    // copy, with 0x51 put in front of the bytes.
    EXPECT_EQ(calls[calls.size() - 3].bytes, bytes({ 0x51, 0x82, 0x01, 0x10, 0xFD }));
    // One lock spans the whole sweep of a service instead of one for each variant.
    EXPECT_EQ(link->locks(), 1);
    EXPECT_EQ(link->unlocks(), 1);

    directory.setAvailable(false);
    EXPECT_EQ(
        AVService::sweepGet(directory, clock, 0x10), QStringList { QStringLiteral("i2c-dev unavailable") });
}
