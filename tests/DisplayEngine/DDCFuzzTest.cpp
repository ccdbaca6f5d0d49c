/*
 * Feeds the DDC parsers and DDCSession large amounts of random but plausible replies and checks
 * that whatever they accept is really borne out by the bytes. ReplyMaker builds the replies. The
 * first two tests hand them straight to the parsers, while RandomTransport wraps the maker so that
 * a whole session can run on it. EndlessTransport covers the opposite case, a monitor that answers
 * correctly but never finishes. Both transports remember the last write, because a read has to
 * answer the request before it.
 */
#include "DDCTestSupport.h"
#include "DisplayEngine/DDC.h"
#include "DisplayEngine/DDCSession.h"
#include "DisplayEngine/DisplayTransport.h"
#include "Platform/Simulated/VirtualClock.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <gtest/gtest.h>
#include <mutex>
#include <random>

using namespace Lumivane;

namespace {

// A fixed seed makes a failure repeatable with the same standard library. The tests add 1, 2 or 3
// to it to get separate sequences.
constexpr std::uint32_t seed = 0x1DDC0FFE;

// A plain char may be signed, so 0x88 could turn negative and spoil comparisons and shifts without
// this cast. The index must lie within the array.
std::uint8_t at(const QByteArray& bytes, int index)
{
    return static_cast<std::uint8_t>(bytes[index]);
}

// Random bytes shaped like replies often enough to reach every branch of the parsers: mostly the
// right source, opcode, offset or code, and a right checksum about half the time.
class ReplyMaker
{
public:
    explicit ReplyMaker(std::uint32_t seed)
        : m_random(seed)
    { }

    // Both ends are included, and low must not be greater than high.
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(int percent) { return number(1, 100) <= percent; }
    char byte() { return static_cast<char>(number(0, 255)); }
    char textByte() { return chance(10) ? '\0' : static_cast<char>(number(0x20, 0x7E)); }

    // Starts from pure noise and then overwrites single bytes, each with its own probability, so
    // that replies wrong in just one place are common. Each step checks the length first, as short
    // replies are wanted too.
    QByteArray vcpLike(std::uint8_t code, int length)
    {
        QByteArray bytes;
        for (int i = 0; i < length; ++i)
            bytes.append(byte());
        if (length > 0 && chance(80))
            bytes[0] = static_cast<char>(0x6E);
        if (length > 1 && chance(70))
            bytes[1] = static_cast<char>(chance(20) ? 0x80 : 0x88);
        if (length > 2 && chance(80))
            bytes[2] = 0x02;
        if (length > 3 && chance(80))
            bytes[3] = static_cast<char>(chance(25) ? 0x01 : 0x00);
        if (length > 4 && chance(80))
            bytes[4] = static_cast<char>(code);
        // The checksum is the XOR of 0x50, 0x88 and bytes 0 to 9 without byte 1, whose place the
        // constant 0x88 takes. For 6E 88 02 00 10 00 00 64 00 32 it comes to 0xF2. It is computed
        // last because it depends on the bytes set above.
        if (length >= 11 && chance(50)) {
            std::uint8_t check = 0x50 ^ 0x88;
            for (int i = 0; i < 10; ++i)
                check ^= i == 1 ? 0 : at(bytes, i);
            bytes[10] = static_cast<char>(check);
        }
        return bytes;
    }

    QByteArray fragmentLike(std::uint16_t offset, int length)
    {
        // Four in ten start as a well-formed fragment, and a fifth of those then have one byte
        // redrawn. Noise alone would hardly ever carry a matching checksum, so the accepting path
        // needs these.
        if (chance(40)) {
            QByteArray data;
            for (int i = number(0, 32); i > 0; --i)
                data.append(textByte());
            QByteArray fragment = capabilitiesFragment(offset, data, length);
            if (chance(20))
                fragment[number(0, static_cast<int>(fragment.size()) - 1)] = byte();
            return fragment.left(length);
        }
        QByteArray bytes;
        for (int i = 0; i < length; ++i)
            bytes.append(chance(50) ? textByte() : byte());
        if (length > 0 && chance(80))
            bytes[0] = static_cast<char>(0x6E);
        if (length > 2 && chance(80))
            bytes[2] = static_cast<char>(0xE3);
        // The offset goes high byte first: 0x0120 is stored as 0x01, 0x20.
        if (length > 4 && chance(80)) {
            bytes[3] = static_cast<char>(offset >> 8);
            bytes[4] = static_cast<char>(offset & 0xFF);
        }
        return bytes;
    }

private:
    std::mt19937 m_random;
};

// A monitor that answers anything at all: random statuses, random lengths, random bytes.
class RandomTransport final : public DisplayTransport
{
public:
    explicit RandomTransport(std::uint32_t seed)
        : m_maker(seed)
    { }

    QString id() const override { return QStringLiteral("random"); }
    DDCRoute route() const override { return DDCRoute::direct; }

    using DisplayTransport::write;
    // The request is remembered even when a failure status is returned, so a read after a failed
    // write is still shaped to fit it.
    std::int32_t write(const QByteArray& bytes, std::uint8_t) override
    {
        std::lock_guard lock(m_mutex);
        m_lastRequest = bytes;
        return m_maker.chance(10) ? -m_maker.number(1, 200) : 0;
    }

    I2CReadResult read(int count) override
    {
        std::lock_guard lock(m_mutex);
        if (m_maker.chance(5))
            return { m_maker.number(1, 200), QByteArray() };
        // Three in ten replies have a length from 0 to twice the count asked for, so callers meet
        // both short and overlong data.
        const int length = m_maker.chance(70) ? count : m_maker.number(0, 2 * count);
        // Five bytes with 0xF3 in second place mark a capabilities request, whose next two bytes
        // are the offset. Otherwise the third byte is taken as the code to echo, or 0 if the
        // request is too short to have one.
        const bool capabilities = m_lastRequest.size() == 5 && at(m_lastRequest, 1) == 0xF3;
        if (capabilities)
            return { 0, m_maker.fragmentLike(at(m_lastRequest, 2) << 8 | at(m_lastRequest, 3), length) };
        return { 0, m_maker.vcpLike(m_lastRequest.size() > 2 ? at(m_lastRequest, 2) : 0, length) };
    }

private:
    // Guards the generator as well as the last request, since every draw changes the generator's
    // state.
    std::mutex m_mutex;
    ReplyMaker m_maker;
    QByteArray m_lastRequest;
};

// A monitor whose capabilities string never ends: every request gets a full fragment of text.
class EndlessTransport final : public DisplayTransport
{
public:
    QString id() const override { return QStringLiteral("endless"); }
    DDCRoute route() const override { return DDCRoute::direct; }

    using DisplayTransport::write;
    std::int32_t write(const QByteArray& bytes, std::uint8_t) override
    {
        std::lock_guard lock(m_mutex);
        m_lastRequest = bytes;
        ++m_writes;
        return 0;
    }
    // Needs an earlier write of at least four bytes, since the offset to echo is taken from the
    // third and fourth.
    I2CReadResult read(int count) override
    {
        std::lock_guard lock(m_mutex);
        const std::uint16_t offset = at(m_lastRequest, 2) << 8 | at(m_lastRequest, 3);
        return { 0, capabilitiesFragment(offset, QByteArray(32, 'v'), count) };
    }
    int writes() const
    {
        std::lock_guard lock(m_mutex);
        return m_writes;
    }

private:
    mutable std::mutex m_mutex;
    QByteArray m_lastRequest;
    int m_writes = 0;
};

} // namespace

TEST(DDCFuzz, ParseGivesAValidReplyOrSaysSo)
{
    ReplyMaker maker(seed);
    for (int i = 0; i < 50000; ++i) {
        const auto code = static_cast<std::uint8_t>(maker.number(0, 255));
        const QByteArray read = maker.vcpLike(code, maker.chance(70) ? 11 : maker.number(0, 40));
        const DDCReply reply = DDC::parse(read, code);
        switch (reply.kind()) {
        case DDCReply::Kind::value: {
            ASSERT_GE(read.size(), 11);
            std::uint8_t check = 0x50 ^ 0x88;
            // Running the XOR over the checksum byte as well must give 0 for an intact reply. The
            // check is worked out here independently of the parser.
            for (int j = 0; j < 11; ++j)
                check ^= j == 1 ? 0 : at(read, j);
            ASSERT_EQ(check, 0) << read.toHex(' ').toStdString();
            ASSERT_EQ(at(read, 4), code);
            // With 00 64 in bytes 6 and 7 and 00 32 in bytes 8 and 9, the maximum is 100 and the
            // current value 50.
            ASSERT_EQ(reply.current(), at(read, 8) << 8 | at(read, 9));
            ASSERT_EQ(reply.max(), at(read, 6) << 8 | at(read, 7));
            break;
        }
        case DDCReply::Kind::nullMessage:
            // Only the length and the first two bytes are required here; the checksum is not
            // looked at.
            ASSERT_TRUE(read.size() >= 11 && at(read, 0) == 0x6E && at(read, 1) == 0x80);
            break;
        case DDCReply::Kind::unsupported: {
            ASSERT_GE(read.size(), 11);
            std::uint8_t check = 0x50 ^ 0x88;
            for (int j = 0; j < 11; ++j)
                check ^= j == 1 ? 0 : at(read, j);
            ASSERT_EQ(check, 0) << read.toHex(' ').toStdString();
            ASSERT_EQ(at(read, 2), 0x02);
            ASSERT_EQ(at(read, 3), 0x01);
            ASSERT_EQ(at(read, 4), code);
            break;
        }
        case DDCReply::Kind::noReply:
            ASSERT_EQ(reply.bytes(), read);
            break;
        case DDCReply::Kind::transportFailed:
            FAIL() << "parsing never reports a transport failure";
        }
    }
}

TEST(DDCFuzz, CapabilitiesFragmentsAreTextFromTheReply)
{
    ReplyMaker maker(seed + 1);
    int accepted = 0;
    for (int i = 0; i < 50000; ++i) {
        const auto offset = static_cast<std::uint16_t>(maker.chance(50) ? 0 : maker.number(0, 0xFFFF));
        const QByteArray read = maker.fragmentLike(offset, maker.chance(70) ? 38 : maker.number(0, 60));
        const auto fragment = DDC::parseCapabilities(read, offset);
        if (!fragment)
            continue;
        ++accepted;
        ASSERT_LE(fragment->size(), 32);
        // Five bytes come before the text and one after it, so a full read of 38 bytes holds at
        // most 32 of text.
        ASSERT_LE(fragment->size(), read.size() - 6);
        ASSERT_EQ(*fragment, read.mid(5, fragment->size()));
        for (const char byte : *fragment)
            ASSERT_TRUE(byte == '\0' || (byte >= 0x20 && byte <= 0x7E));
    }
    // The generator reaches the accepting paths, not only the early rejections.
    EXPECT_GT(accepted, 1000);
}

TEST(DDCFuzz, SessionTakesAnyAnswerInStride)
{
    VirtualClock clock;
    auto transport = std::make_shared<RandomTransport>(seed + 2);
    DDCSession session(transport, clock);
    std::mt19937 random(seed + 3);
    // Indexed by the reply kind, so it needs one slot for each of the five kinds. A new kind means
    // a larger array.
    int kinds[5] = {};
    int strings = 0;
    for (int i = 0; i < 400; ++i) {
        switch (random() % 4) {
        case 0: {
            const DDCReply reply = QCoro::waitFor(session.get(static_cast<std::uint8_t>(random())));
            ++kinds[static_cast<int>(reply.kind())];
            // A value and an "unsupported" both prove that the monitor answers reads, while a null
            // message or an unusable reply counts against it. After a transport failure nothing is
            // asserted.
            if (reply.kind() == DDCReply::Kind::value || reply.kind() == DDCReply::Kind::unsupported) {
                ASSERT_EQ(session.readsAreAnswered(), true);
            } else if (reply.kind() != DDCReply::Kind::transportFailed) {
                ASSERT_EQ(session.readsAreAnswered(), false);
            }
            break;
        }
        case 1:
            // The result is ignored, as with random replies no particular one can be expected.
            // What matters is that the call finishes.
            QCoro::waitFor(session.set(VCP::brightness, static_cast<std::uint16_t>(random())));
            break;
        case 2: {
            const auto text = QCoro::waitFor(session.capabilities(48));
            if (text) {
                ++strings;
                ASSERT_FALSE(text->isEmpty());
                // 48 fragments of at most 32 bytes give an upper bound of 1536 characters.
                ASSERT_LE(text->size(), 48 * 32);
                ASSERT_FALSE(text->contains(QChar(0)));
            }
            break;
        }
        case 3:
            QCoro::waitFor(session.setAndVerify(VCP::contrast, static_cast<std::uint16_t>(random())));
            break;
        }
    }
    // Every kind of outcome came up.
    for (const int count : kinds)
        EXPECT_GT(count, 0);
    EXPECT_GT(strings, 0);
}

TEST(DDCFuzz, EndlessCapabilitiesStopAtTheFragmentLimit)
{
    VirtualClock clock;
    auto transport = std::make_shared<EndlessTransport>();
    DDCSession session(transport, clock);
    EXPECT_EQ(QCoro::waitFor(session.capabilities(48)), QString(48 * 32, QLatin1Char('v')));
    // Two writes go out for each fragment, so 48 fragments make 96.
    EXPECT_EQ(transport->writes(), 2 * 48);
    // Past 64 KiB the offset wraps around; the read still ends at the limit.
    EXPECT_EQ(QCoro::waitFor(session.capabilities(2100))->size(), 2100 * 32);
    // The count runs on from the first call: 2 * 2148 = 4296. The second string has 67200
    // characters, more than the 65536 a 16-bit offset can address, so only the fragment limit can
    // end it.
    EXPECT_EQ(transport->writes(), 2 * (48 + 2100));
    // Lets events that are still queued run while the session and its transport exist.
    QCoreApplication::processEvents();
}
