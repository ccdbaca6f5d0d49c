/*
 * Pins the byte layout of DDC/CI messages in both directions and the mapping between VCP codes and
 * their enum. Requests are built and compared byte for byte. Replies start from a good message,
 * are spoiled in one field and then handed to the parsers, often with the checksum remade so that
 * the spoiled field is the cause of the refusal. The tests are tables of cases that share no
 * changing state, and their input comes from the helpers in DDCTestSupport.h.
 */
#include "DisplayEngine/DDC.h"

#include "DDCTestSupport.h"
#include "DisplayEngine/VCP.h"

#include <QHash>
#include <gtest/gtest.h>
#include <optional>

using namespace Lumivane;
using namespace std::chrono_literals;

namespace {

// A Get VCP Feature reply for brightness: current 50, max 100.
const QByteArray brightnessReply
    = bytes({ 0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 0x32, 0xF2 });

// Takes the array by value, so brightnessReply itself stays intact and calls can be nested to
// change two bytes, usually a field and then the checksum that belongs to it.
QByteArray withByte(QByteArray data, int index, int value)
{
    data[index] = static_cast<char>(value);
    return data;
}

} // namespace

TEST(DDC, DefaultTimingAndAttemptFloor)
{
    const DDC config;
    EXPECT_EQ(config.replyDelay, 90ms);
    EXPECT_EQ(config.writeDelay, 55ms);
    EXPECT_EQ(config.attemptCount(), 3);
    // Zero and negative counts are raised to 1, so a configuration cannot ask for no attempt at
    // all.
    for (const int attempts : { 0, -4 })
        EXPECT_EQ((DDC { 90ms, 55ms, attempts }).attemptCount(), 1);
}

TEST(DDC, RequestFrames)
{
    struct Case
    {
        const char* name;
        QByteArray built;
        QByteArray expected;
    };
    // The frames leave out both addresses, yet the last byte covers them. For brightness 50 it is
    // 0x6E ^ 0x51 ^ 0x84 ^ 0x03 ^ 0x10 ^ 0x00 ^ 0x32 = 0x9A. The input switch uses source 0x50,
    // which shows only in its checksum 0xDD; with 0x51 it would be 0xDC. The first byte is 0x80
    // plus the number of payload bytes, 4 for a set request.
    const Case cases[] = {
        { "get brightness", DDC::frame(bytes({ 0x01, 0x10 }), DDC::sourceAddress),
            bytes({ 0x82, 0x01, 0x10, 0xAC }) },
        { "set brightness 50", DDC::setRequest(0x10, 50, DDC::sourceAddress),
            bytes({ 0x84, 0x03, 0x10, 0x00, 0x32, 0x9A }) },
        { "LG input switch", DDC::setRequest(0xF4, 0x90, DDC::lgSourceAddress),
            bytes({ 0x84, 0x03, 0xF4, 0x00, 0x90, 0xDD }) },
        { "set with a high byte", DDC::setRequest(0x62, 0x1234, DDC::sourceAddress),
            bytes({ 0x84, 0x03, 0x62, 0x12, 0x34, 0xFC }) },
        { "capabilities at 0", DDC::frame(bytes({ 0xF3, 0x00, 0x00 }), DDC::sourceAddress),
            bytes({ 0x83, 0xF3, 0x00, 0x00, 0x4F }) },
        { "capabilities at 32", DDC::frame(bytes({ 0xF3, 0x00, 0x20 }), DDC::sourceAddress),
            bytes({ 0x83, 0xF3, 0x00, 0x20, 0x6F }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as hex text, so a failure prints readable bytes.
        EXPECT_EQ(c.built.toHex(' ').toStdString(), c.expected.toHex(' ').toStdString());
    }
}

TEST(DDC, ParseVCPReplies)
{
    // Long enough for a reply, so it is refused for its content and not for its size.
    const QByteArray elevenZeros(11, '\0');
    struct Case
    {
        const char* name;
        QByteArray read;
        std::uint8_t expecting;
        DDCReply expected;
    };
    // The good reply ends in 0xF2; turning byte 3 from 0x00 to 0x01 flips the same bit of the
    // checksum and gives 0xF3. With length byte 0x89 the old 0xF2 is still accepted, so the sum
    // counts the length as 0x88 whatever arrived. Length byte 0x80 is settled without regard to
    // checksum or code: one case keeps 0xF2 and the other expects 0x12. Refused bytes come back
    // whole inside noReply.
    const Case cases[] = {
        { "valid", brightnessReply, 0x10, DDCReply::value(50, 100) },
        { "trailing bytes ignored", brightnessReply + bytes({ 0xFF, 0x01 }), 0x10, DDCReply::value(50, 100) },
        { "other code", brightnessReply, 0x12, DDCReply::noReply(brightnessReply) },
        { "length byte not checked", withByte(brightnessReply, 1, 0x89), 0x10, DDCReply::value(50, 100) },
        { "null message", withByte(brightnessReply, 1, 0x80), 0x10, DDCReply::nullMessage() },
        { "null message, rest ignored", bytes({ 0x6E, 0x80, 0xBE, 0, 0, 0, 0, 0, 0, 0, 0 }), 0x12,
            DDCReply::nullMessage() },
        { "ten bytes", brightnessReply.left(10), 0x10, DDCReply::noReply(brightnessReply.left(10)) },
        { "wrong source", withByte(brightnessReply, 0, 0x6F), 0x10,
            DDCReply::noReply(withByte(brightnessReply, 0, 0x6F)) },
        { "eleven zeros", elevenZeros, 0x10, DDCReply::noReply(elevenZeros) },
        { "unsupported code", withByte(withByte(brightnessReply, 3, 0x01), 10, 0xF3), 0x10,
            DDCReply::unsupported() },
        { "unknown result code", withByte(withByte(brightnessReply, 3, 0x02), 10, 0xF0), 0x10,
            DDCReply::noReply(withByte(withByte(brightnessReply, 3, 0x02), 10, 0xF0)) },
        { "wrong opcode", withByte(withByte(brightnessReply, 2, 0x03), 10, 0xF3), 0x10,
            DDCReply::noReply(withByte(withByte(brightnessReply, 2, 0x03), 10, 0xF3)) },
        { "bad checksum", withByte(brightnessReply, 10, 0xF3), 0x10,
            DDCReply::noReply(withByte(brightnessReply, 10, 0xF3)) },
        { "16-bit values", vcpReply(0x62, 0x1234, 0xFFFF), 0x62, DDCReply::value(0x1234, 0xFFFF) },
        { "empty", QByteArray(), 0x10, DDCReply::noReply(QByteArray()) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DDC::parse(c.read, c.expecting), c.expected);
    }
}

TEST(DDC, UnsupportedCodeReplies)
{
    // The result code 0x01 with the checksum made over it.
    const QByteArray unsupported = withByte(withByte(brightnessReply, 3, 0x01), 10, 0xF3);
    struct Case
    {
        const char* name;
        QByteArray read;
        std::uint8_t code;
        bool unsupportedCode;
    };
    // Unsupported is a firm answer about one code, so it has to pass the same checks as a value.
    // Remaking the checksum for opcode 0x03 gives 0xF3 ^ 0x01 = 0xF2.
    const Case cases[] = {
        { "unsupported", unsupported, 0x10, true },
        { "length byte not checked", withByte(unsupported, 1, 0x89), 0x10, true },
        { "for another code", unsupported, 0x12, false },
        { "supported", brightnessReply, 0x10, false },
        { "bad checksum", withByte(unsupported, 10, 0xF2), 0x10, false },
        { "wrong opcode", withByte(withByte(unsupported, 2, 0x03), 10, 0xF2), 0x10, false },
        { "ten bytes", unsupported.left(10), 0x10, false },
        { "null message", bytes({ 0x6E, 0x80, 0xBE, 0, 0, 0, 0, 0, 0, 0, 0 }), 0x10, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DDC::parse(c.read, c.code).kind() == DDCReply::Kind::unsupported, c.unsupportedCode);
    }
}

TEST(DDC, ParseCapabilitiesFragments)
{
    const QByteArray printable32("(prot(monitor)type(lcd)model(X1)");
    ASSERT_EQ(printable32.size(), 32);

    // "hello" at its true length, followed by bytes that also pass the checksum at 32 bytes.
    const auto withLongerCandidate = [](char filler) {
        // The five text bytes end at index 9 and their checksum, 0x37, sits at index 10. That is
        // the character 7, so the 32-byte candidate reads as hello7 followed by the filler.
        QByteArray fragment = capabilitiesFragment(0, "hello");
        for (int i = 11; i < 37; ++i)
            fragment[i] = filler;
        // The sum for a 32-byte candidate: 35 is the text plus the opcode and two offset bytes.
        // The offset is zero and drops out of the XOR.
        std::uint8_t check = 0x50 ^ 0x6E ^ (0x80 | 35) ^ 0xE3;
        for (int i = 5; i < 37; ++i)
            check ^= static_cast<std::uint8_t>(fragment[i]);
        fragment[37] = static_cast<char>(check);
        return fragment;
    };

    struct Case
    {
        const char* name;
        QByteArray read;
        std::uint16_t offset;
        std::optional<QByteArray> expected;
    };
    // The parser has to find the length itself by looking for one whose checksum fits. Where a
    // candidate without NUL wins, 0x5B fits two text bytes and 0x0C fits six, but those six
    // contain NULs, so ab is returned. An empty fragment is a valid result and differs from
    // nullopt, which means refused. The smallest valid message is six bytes: five of header and
    // the checksum.
    const Case cases[] = {
        { "pinned bytes", bytes({ 0x6E, 0x85, 0xE3, 0x00, 0x00, 0x61, 0x62, 0x5B }) + QByteArray(30, '\0'), 0,
            QByteArray("ab") },
        { "32 printable bytes", capabilitiesFragment(0, printable32), 0, printable32 },
        { "offset echoed", capabilitiesFragment(0x0120, "vcp(10 12)"), 0x0120, QByteArray("vcp(10 12)") },
        { "length byte not relied on", withByte(capabilitiesFragment(0, "abc"), 1, 0x80), 0,
            QByteArray("abc") },
        { "empty fragment", capabilitiesFragment(64, QByteArray()), 64, QByteArray() },
        { "only NUL candidates keep the longest", capabilitiesFragment(0, QByteArray("ab\0", 3)), 0,
            QByteArray("ab\0", 3) },
        { "a candidate without NUL wins",
            bytes({ 0x6E, 0x85, 0xE3, 0x00, 0x00, 0x61, 0x62, 0x5B, 0x00, 0x00, 0x00, 0x0C })
                + QByteArray(26, '\0'),
            0, QByteArray("ab") },
        { "longer text candidate taken", withLongerCandidate('x'), 0, withLongerCandidate('x').mid(5, 32) },
        { "control byte rejects that length", withLongerCandidate('\x07'), 0, QByteArray("hello") },
        { "exactly six bytes", capabilitiesFragment(0, QByteArray(), 6), 0, QByteArray() },
        { "five bytes", capabilitiesFragment(0, QByteArray()).left(5), 0, std::nullopt },
        { "wrong echoed offset", capabilitiesFragment(32, printable32), 0, std::nullopt },
        { "wrong offset low byte", capabilitiesFragment(0x0101, "ab"), 0x0102, std::nullopt },
        { "wrong source", withByte(capabilitiesFragment(0, "ab"), 0, 0x6F), 0, std::nullopt },
        { "wrong opcode", withByte(capabilitiesFragment(0, "ab"), 2, 0x02), 0, std::nullopt },
        { "bad checksum", withByte(capabilitiesFragment(0, "ab", 8), 7, 0x00), 0, std::nullopt },
        { "VCP reply instead", brightnessReply, 0, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DDC::parseCapabilities(c.read, c.offset), c.expected);
    }
}

TEST(VCP, CodesLabelsAndLookup)
{
    EXPECT_EQ(allVCPCases.size(), 11u);
    EXPECT_EQ(allVCPCases.front(), VCP::brightness);
    EXPECT_EQ(allVCPCases.back(), VCP::lgInputSource);
    EXPECT_EQ(rawValue(VCP::audioMute), 0x8D);
    EXPECT_EQ(label(VCP::version), QStringLiteral("DDC/CI version"));
    EXPECT_EQ(label(VCP::lgInputSource), QStringLiteral("input source (LG)"));
    EXPECT_EQ(label(VCP::audioVolume), QStringLiteral("volume"));

    // Going through all 256 byte values shows that the lookup inverts rawValue and that exactly as
    // many codes are known as allVCPCases lists.
    QHash<VCP, int> seen;
    // An int can pass 0xFF and end the loop; a std::uint8_t would wrap to 0.
    for (int code = 0; code <= 0xFF; ++code) {
        const auto known = vcpFromRawValue(static_cast<std::uint8_t>(code));
        if (known) {
            EXPECT_EQ(rawValue(*known), code);
            EXPECT_FALSE(label(*known).isEmpty());
            ++seen[*known];
        }
    }
    EXPECT_EQ(seen.size(), 11);
}
