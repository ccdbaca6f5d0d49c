/*
 * Drives a simulated DDC/CI monitor through its I2C write and read calls and compares the raw
 * replies with frames worked out by hand. A write hands over a request, the monitor holds at most
 * one reply to it, and a later read collects that reply or gets the null message. The fixture
 * supplies a small known set of features and a virtual clock that the tests move themselves, so
 * delays and log times come out exact. A set request stays in force, so the order of cases on one
 * monitor matters.
 */
#include "Platform/Simulated/SimulatedMonitor.h"

#include "Platform/Simulated/VirtualClock.h"

#include <atomic>
#include <gtest/gtest.h>
#include <initializer_list>
#include <thread>
#include <vector>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace {

// Every frame below is built by hand from the DDC/CI standard: a host message's checksum is the XOR of
// 0x6E, the source address and the bytes; a reply's is the XOR of 0x50 and the bytes.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    // The values come in as int so that a list can hold 0x80 and above, or computed bytes, without
    // a narrowing error; the cast keeps the low 8 bits.
    for (const int v : values)
        result.append(char(v));
    return result;
}

QByteArray padded(QByteArray frame, int count)
{
    frame.resize(count, '\0');
    return frame;
}

// The checksum worked through: 0x6E ^ 0x51 ^ 0x82 ^ 0x01 ^ 0x10 = 0xAC. It holds for source 0x51,
// the default in exchange.
const QByteArray getBrightness = bytes({ 0x82, 0x01, 0x10, 0xAC });
// After the length byte 0x88 (0x80 plus 8) come the opcode, the result, the code and the type,
// then the maximum 0x0064 = 100 and the current value 0x0032 = 50, high byte first. The fixture's
// setting for 0x10 must match these numbers.
const QByteArray brightnessReply
    = bytes({ 0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 0x32, 0xF2 });
const QByteArray nullMessage = bytes({ 0x6E, 0x80, 0xBE });

class SimulatedMonitorTest : public testing::Test
{
protected:
    SimulatedMonitorTest()
    {
        // Drops the features a new monitor starts with, so that a code not set here, such as 0x99,
        // is unsupported. 0xDF has values above 255 to exercise the high bytes, and 0xE0 a type
        // other than 0.
        monitor.clearFeatures();
        monitor.setFeature(0x10, { 50, 100, 0x00 });
        monitor.setFeature(0x12, { 75, 100, 0x00 });
        monitor.setFeature(0xDF, { 0x0202, 0xFFFF, 0x00 });
        monitor.setFeature(0xE0, { 3, 7, 0x01 });
        // 12 characters, so offset 0x0C in the table below is the end of the string.
        monitor.setCapabilities("(vcp(10 12))");
    }

    // One request, then one read of count bytes.
    I2CReadResult exchange(const QByteArray& request, int count, std::uint8_t source = 0x51)
    {
        // A request that the monitor drops still gives status 0, so this holds for broken frames
        // too; the read that follows shows the difference.
        EXPECT_EQ(monitor.write(0x37, source, request), 0);
        return monitor.read(0x37, count);
    }

    // Must stay above the monitor, which is built on it: members are constructed in the order
    // declared.
    VirtualClock clock;
    SimulatedMonitor monitor { clock, QStringLiteral("sim-1") };
};

struct ExchangeCase
{
    const char* name;
    QByteArray request;
    int count;
    QByteArray reply;
};

TEST_F(SimulatedMonitorTest, AnswersRequestsWithTheStandardsFrames)
{
    // The frames with a wrong length byte or opcode carry a correct checksum, so nothing else can
    // be the reason they are dropped: 0x6E ^ 0x51 ^ 0x83 ^ 0x01 ^ 0x10 = 0xAD is right, but 0x83
    // promises three bytes and two come. The cases share one monitor, and the set request leaves
    // brightness at 80, so a read that expects 50 has to come before it.
    const std::vector<ExchangeCase> cases = {
        { "get brightness", getBrightness, 11, brightnessReply },
        { "get contrast", bytes({ 0x82, 0x01, 0x12, 0xAE }), 11,
            bytes({ 0x6E, 0x88, 0x02, 0x00, 0x12, 0x00, 0x00, 0x64, 0x00, 0x4B, 0x89 }) },
        { "get sixteen-bit values", bytes({ 0x82, 0x01, 0xDF, 0x63 }), 11,
            bytes({ 0x6E, 0x88, 0x02, 0x00, 0xDF, 0x00, 0xFF, 0xFF, 0x02, 0x02, 0x6B }) },
        { "get momentary type", bytes({ 0x82, 0x01, 0xE0, 0x5C }), 11,
            bytes({ 0x6E, 0x88, 0x02, 0x00, 0xE0, 0x01, 0x00, 0x07, 0x00, 0x03, 0x51 }) },
        { "get unsupported code", bytes({ 0x82, 0x01, 0x99, 0x25 }), 11,
            bytes({ 0x6E, 0x88, 0x02, 0x01, 0x99, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C }) },
        { "longer read is padded", getBrightness, 14, padded(brightnessReply, 14) },
        { "shorter read is cut", getBrightness, 4, brightnessReply.left(4) },
        { "capabilities at 0", bytes({ 0x83, 0xF3, 0x00, 0x00, 0x4F }), 38,
            padded(bytes({ 0x6E, 0x8F, 0xE3, 0x00, 0x00, 0x28, 0x76, 0x63, 0x70, 0x28, 0x31, 0x30, 0x20, 0x31,
                       0x32, 0x29, 0x29, 0x15 }),
                38) },
        { "capabilities at the end", bytes({ 0x83, 0xF3, 0x00, 0x0C, 0x43 }), 38,
            padded(bytes({ 0x6E, 0x83, 0xE3, 0x00, 0x0C, 0x52 }), 38) },
        { "set has no reply", bytes({ 0x84, 0x03, 0x10, 0x00, 0x50, 0xF8 }), 11, padded(nullMessage, 11) },
        { "bad checksum dropped", bytes({ 0x82, 0x01, 0x10, 0xAD }), 11, padded(nullMessage, 11) },
        { "length byte too long", bytes({ 0x83, 0x01, 0x10, 0xAD }), 11, padded(nullMessage, 11) },
        { "length without 0x80", bytes({ 0x02, 0x01, 0x10, 0x2C }), 11, padded(nullMessage, 11) },
        { "unknown opcode", bytes({ 0x82, 0x07, 0x10, 0xAA }), 11, padded(nullMessage, 11) },
        { "empty write", QByteArray(), 11, padded(nullMessage, 11) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const I2CReadResult result = exchange(c.request, c.count);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.bytes.toHex(' '), c.reply.toHex(' '));
    }
}

TEST_F(SimulatedMonitorTest, SetStoresValuesClampedToTheMaximum)
{
    struct Case
    {
        const char* name;
        std::uint8_t source;
        QByteArray request;
        std::uint8_t code;
        std::optional<SimulatedMonitor::Feature> after;
    };
    // 0x012C = 300 is stored as the maximum, 100. The frame ending in 0xBD is good from source
    // 0x50 (0x6E ^ 0x50 ^ 0x84 ^ 0x03 ^ 0x10 ^ 0x14 = 0xBD) but dropped from 0x51, which leaves
    // the 50 set before each case.
    const std::vector<Case> cases = {
        { "in range", 0x51, bytes({ 0x84, 0x03, 0x10, 0x00, 0x50, 0xF8 }), 0x10,
            SimulatedMonitor::Feature { 80, 100, 0x00 } },
        { "above the maximum", 0x51, bytes({ 0x84, 0x03, 0x10, 0x01, 0x2C, 0x85 }), 0x10,
            SimulatedMonitor::Feature { 100, 100, 0x00 } },
        { "source 0x50", 0x50, bytes({ 0x84, 0x03, 0x10, 0x00, 0x14, 0xBD }), 0x10,
            SimulatedMonitor::Feature { 20, 100, 0x00 } },
        { "checksum over the other source", 0x51, bytes({ 0x84, 0x03, 0x10, 0x00, 0x14, 0xBD }), 0x10,
            SimulatedMonitor::Feature { 50, 100, 0x00 } },
        { "unknown code", 0x51, bytes({ 0x84, 0x03, 0x99, 0x00, 0x01, 0x20 }), 0x99, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        monitor.setFeature(0x10, { 50, 100, 0x00 });
        EXPECT_EQ(monitor.write(0x37, c.source, c.request), 0);
        EXPECT_EQ(monitor.feature(c.code), c.after);
    }
}

TEST_F(SimulatedMonitorTest, CapabilitiesComeInFragmentsAtTheOffsetsAskedFor)
{
    // 70 bytes: fragments of 32, 32 and 6, then the empty fragment; a NUL inside the string is data.
    QByteArray capabilities = "(prot(monitor)type(lcd)cmds(01 02 03 F3)vcp(10 12 60(0F 11))mccs_ver(";
    capabilities.append('\0');
    ASSERT_EQ(capabilities.size(), 70);
    monitor.setCapabilities(capabilities);

    QByteArray gathered;
    std::vector<int> sizes;
    // The step runs after push_back, so sizes.back() has an element by then. The offsets asked for
    // are 0, 32, 64 and 70, the last being the string's full length.
    for (int offset = 0;; offset += sizes.back()) {
        ASSERT_LT(sizes.size(), 5u);
        QByteArray request = bytes({ 0x83, 0xF3, offset >> 8, offset & 0xFF });
        request.append(char(0x6E ^ 0x51 ^ 0x83 ^ 0xF3 ^ (offset >> 8) ^ (offset & 0xFF)));
        const QByteArray reply = exchange(request, 38).bytes;
        // The length also counts the opcode and two offset bytes: 0xA3 & 0x7F = 35, less 3 leaves
        // 32 bytes of text.
        const int k = (std::uint8_t(reply[1]) & 0x7F) - 3;
        ASSERT_GE(k, 0);
        // A full fragment fills the read exactly: 5 bytes of header, 32 of text, 1 of checksum. A
        // larger k would send the indexing below past the end.
        ASSERT_LE(k, 32);
        EXPECT_EQ(reply.left(5), bytes({ 0x6E, 0x80 | (k + 3), 0xE3, offset >> 8, offset & 0xFF }));
        std::uint8_t check = 0x50;
        for (int i = 0; i < 5 + k; ++i)
            check ^= std::uint8_t(reply[i]);
        EXPECT_EQ(std::uint8_t(reply[5 + k]), check) << "offset " << offset;
        sizes.push_back(k);
        gathered.append(reply.mid(5, k));
        if (k == 0)
            break;
    }
    EXPECT_EQ(sizes, (std::vector<int> { 32, 32, 6, 0 }));
    EXPECT_EQ(gathered, capabilities);
}

TEST_F(SimulatedMonitorTest, RepliesOnlyOnceAndOnlyAfterARequest)
{
    EXPECT_EQ(monitor.read(0x37, 11).bytes, padded(nullMessage, 11)) << "nothing asked yet";
    // The host writes each request twice: the second copy replaces the first, one reply comes back.
    EXPECT_EQ(monitor.write(0x37, 0x51, getBrightness), 0);
    EXPECT_EQ(monitor.write(0x37, 0x51, getBrightness), 0);
    EXPECT_EQ(monitor.read(0x37, 11).bytes, brightnessReply);
    EXPECT_EQ(monitor.read(0x37, 11).bytes, padded(nullMessage, 11)) << "already read";
    // A later request replaces an unread reply, even when the later one is dropped.
    EXPECT_EQ(monitor.write(0x37, 0x51, getBrightness), 0);
    EXPECT_EQ(monitor.write(0x37, 0x51, bytes({ 0x82, 0x01, 0x10, 0x00 })), 0);
    EXPECT_EQ(monitor.read(0x37, 11).bytes, padded(nullMessage, 11));
}

TEST_F(SimulatedMonitorTest, AReadBeforeTheReplyDelayFindsNoReplyYet)
{
    // The writes fall at 0 and 30 ms and the first read at 69 ms: late enough for the first copy,
    // 1 ms too early for the second. At 70 ms exactly 40 ms have passed, which is enough.
    monitor.setMinimumReplyDelay(40ms);
    EXPECT_EQ(monitor.write(0x37, 0x51, getBrightness), 0);
    clock.sleepFor(30ms);
    EXPECT_EQ(monitor.write(0x37, 0x51, getBrightness), 0);
    clock.sleepFor(39ms);
    EXPECT_EQ(monitor.read(0x37, 11).bytes, padded(nullMessage, 11)) << "counted from the last copy";
    clock.sleepFor(1ms);
    EXPECT_EQ(monitor.read(0x37, 11).bytes, brightnessReply) << "the early read left the reply in place";
}

TEST_F(SimulatedMonitorTest, OnlyAnswersAtItsOwnAddress)
{
    // A well-formed request that sets 80 at address 0x37, so the address alone explains why the
    // value stays 50.
    const std::int32_t status = monitor.write(0x50, 0x51, bytes({ 0x84, 0x03, 0x10, 0x00, 0x50, 0xF8 }));
    EXPECT_NE(status, 0);
    EXPECT_EQ(monitor.feature(0x10)->current, 50);
    const I2CReadResult read = monitor.read(0x50, 11);
    EXPECT_NE(read.status, 0);
    EXPECT_TRUE(read.bytes.isEmpty());
    EXPECT_EQ(monitor.read(0x37, -1).status, EINVAL);
}

TEST_F(SimulatedMonitorTest, FaultModes)
{
    using Fault = SimulatedMonitor::Fault;
    const QByteArray setTo80 = bytes({ 0x84, 0x03, 0x10, 0x00, 0x50, 0xF8 });
    const QByteArray badChecksumReply
        = bytes({ 0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 0x32, 0xF2 ^ 0xFF });
    struct Case
    {
        Fault fault;
        std::int32_t writeStatus;
        std::int32_t readStatus;
        QByteArray readBytes;
        bool setTaken;
    };
    // A set can be taken although no usable answer comes back, as with BadChecksum, ReadError and
    // WriteOnly. Status 0 can also come with useless bytes, as with NoReply and Asleep. Under
    // WriteError the request is not taken, so the read, which works, finds the null message.
    const std::vector<Case> cases = {
        { Fault::None, 0, 0, brightnessReply, true },
        { Fault::NoReply, 0, 0, QByteArray(11, '\0'), false },
        { Fault::NullMessage, 0, 0, padded(nullMessage, 11), false },
        { Fault::BadChecksum, 0, 0, badChecksumReply, true },
        { Fault::WriteError, 121, 0, padded(nullMessage, 11), false },
        { Fault::ReadError, 0, 121, QByteArray(), true },
        { Fault::WriteOnly, 0, 0, QByteArray(11, char(0xFF)), true },
        { Fault::Asleep, 0, 0, QByteArray(11, char(0xC0)), false },
        { Fault::DDCOff, 6, 6, QByteArray(), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.fault));
        monitor.setFeature(0x10, { 50, 100, 0x00 });
        // The second argument is the status a failing call returns; modes that fail no call, such
        // as NoReply, give 0 in spite of it.
        monitor.setFault(c.fault, c.fault == Fault::DDCOff ? SimulatedMonitor::notAcknowledged : 121);
        EXPECT_EQ(monitor.write(0x37, 0x51, getBrightness), c.writeStatus);
        const I2CReadResult read = monitor.read(0x37, 11);
        EXPECT_EQ(read.status, c.readStatus);
        EXPECT_EQ(read.bytes.toHex(' '), c.readBytes.toHex(' '));
        EXPECT_EQ(monitor.write(0x37, 0x51, setTo80), c.writeStatus);
        EXPECT_EQ(monitor.feature(0x10)->current, c.setTaken ? 80 : 50);
    }
}

TEST_F(SimulatedMonitorTest, EndlessCapabilitiesNeverSendTheEmptyFragment)
{
    monitor.setFault(SimulatedMonitor::Fault::EndlessCapabilities);
    QByteArray gathered;
    for (int offset = 0; offset < 10 * 32; offset += 32) {
        QByteArray request = bytes({ 0x83, 0xF3, offset >> 8, offset & 0xFF });
        request.append(char(0x6E ^ 0x51 ^ 0x83 ^ 0xF3 ^ (offset >> 8) ^ (offset & 0xFF)));
        const QByteArray reply = exchange(request, 38).bytes;
        ASSERT_EQ(std::uint8_t(reply[1]), 0x80 | 35) << "offset " << offset;
        gathered.append(reply.mid(5, 32));
    }
    // The text starts over when it runs out, so fragments cut across its copies: 27 * 12 = 324
    // characters, trimmed to the 10 * 32 = 320 gathered.
    EXPECT_EQ(gathered, QByteArray("(vcp(10 12))").repeated(27).left(320));
    // VCP requests are still answered.
    EXPECT_EQ(exchange(getBrightness, 11).bytes, brightnessReply);
}

TEST_F(SimulatedMonitorTest, LogsEveryCallOnBootTime)
{
    clock.sleepFor(5ms);
    // Suspended time counts in the log: 5 ms + 1 s puts the write at 1005 ms, and 90 ms more puts
    // the read at 1095 ms.
    clock.suspendMachine(1s);
    EXPECT_EQ(monitor.write(0x37, 0x51, getBrightness), 0);
    clock.sleepFor(90ms);
    monitor.read(0x37, 11);
    monitor.write(0x50, 0x00, QByteArray());

    using Kind = SimulatedMonitor::LogEntry::Kind;
    const auto log = monitor.log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].kind, Kind::Write);
    EXPECT_EQ(log[0].at, 1005ms);
    EXPECT_EQ(log[0].chipAddress, 0x37u);
    EXPECT_EQ(log[0].dataAddress, 0x51);
    EXPECT_EQ(log[0].bytes, getBrightness);
    EXPECT_EQ(log[0].status, 0);
    EXPECT_EQ(log[1].kind, Kind::Read);
    EXPECT_EQ(log[1].at, 1095ms);
    EXPECT_EQ(log[1].count, 11);
    EXPECT_EQ(log[1].bytes, brightnessReply);
    EXPECT_EQ(log[2].chipAddress, 0x50u);
    EXPECT_NE(log[2].status, 0);

    monitor.clearLog();
    EXPECT_TRUE(monitor.log().empty());
}

TEST_F(SimulatedMonitorTest, SafeToCallFromSeveralThreads)
{
    std::atomic<int> unexpected = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                monitor.write(0x37, 0x51, getBrightness);
                const QByteArray reply = monitor.read(0x37, 11).bytes;
                // The threads share one pending reply, so another thread may have read it first
                // and the null message is a fair answer. A mixed or partial frame is not.
                if (reply != brightnessReply && reply != padded(nullMessage, 11))
                    ++unexpected;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(unexpected, 0);
    // 4 threads, 200 rounds and 2 calls make 1600 entries, so a lost entry would show.
    EXPECT_EQ(monitor.log().size(), 4u * 200 * 2);
}

// Leaves out the fixture, whose constructor replaces the starting features and capabilities that
// are checked here.
TEST(SimulatedMonitor, StartsAsATypicalMonitor)
{
    VirtualClock clock;
    SimulatedMonitor monitor(clock);
    EXPECT_EQ(monitor.id(), QStringLiteral("simulated-monitor"));
    EXPECT_EQ(monitor.feature(0x10), (SimulatedMonitor::Feature { 50, 100, 0x00 }));
    for (const std::uint8_t code : { 0x10, 0x12, 0x60, 0x62, 0x8D, 0xD6, 0xDF })
        EXPECT_TRUE(monitor.feature(code).has_value()) << int(code);
    EXPECT_TRUE(monitor.capabilities().contains("vcp(10 12 60"));
    EXPECT_EQ(monitor.fault(), SimulatedMonitor::Fault::None);
}

} // namespace
