/*
 * Feeds EDID bytes to EDID::parse and checks the vendor, model, serial and product name that come
 * back, or that nothing does. The input is either a fixture read from disk, a block made by
 * SimulatedEDID, or a fixture patched in memory. A patched block goes through withChecksum before
 * parsing, because a stale last byte would have it refused before the patched part is looked at.
 * The cases go from well-formed blocks through the name rules to damaged and random input.
 */
#include "DisplayEngine/EDID.h"

#include "Platform/Simulated/SimulatedEDID.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

// A missing file is reported with ADD_FAILURE because ASSERT macros cannot be used in a function
// that returns a value. The test then goes on with an empty array, so its later checks may fail as
// well; look for the "missing fixture" message first.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(LUMIVANE_TEST_DATA_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}

// The block's last byte made right again after a change.
QByteArray withChecksum(QByteArray block)
{
    // Sums the first 127 bytes, then picks the last byte so that the 128 add up to a multiple of
    // 256. A sum of 300 leaves 44, so the last byte becomes 212. The outer modulo is for a
    // remainder of 0, where 256 must become 0. The block must hold at least 128 bytes; later
    // blocks are left as they are, and the caller's array is not changed.
    unsigned sum = 0;
    for (int i = 0; i < EDID::blockSize - 1; ++i)
        sum += static_cast<std::uint8_t>(block[i]);
    block[EDID::blockSize - 1] = static_cast<char>((256 - sum % 256) % 256);
    return block;
}

TEST(EDIDTest, ReadsRealShapedBlocks)
{
    struct Case
    {
        const char* file;
        EDID expected;
    };
    const Case cases[] = {
        { "edid-dell-p2419h.bin", { 0x10AC, 0xD0C4, 0x4C4A3032, QStringLiteral("DELL P2419H") } },
        // The name sits in the second descriptor; the CTA extension block after the base is not read.
        { "edid-lg-hdr4k-cta.bin", { 0x1E6D, 0x5B77, 0x0001E3F1, QStringLiteral("LG HDR 4K") } },
        // A serial string and range limits but no name descriptor; no numeric serial.
        { "edid-acer-noname.bin", { 0x0472, 0x0409, 0, std::nullopt } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The result is an optional compared with a plain EDID, so a block that fails to parse
        // counts as a mismatch too.
        EXPECT_EQ(EDID::parse(fixture(c.file)), c.expected);
    }
}

// The simulated monitors' blocks read back as the numbers and name they were made with.
TEST(EDIDTest, SimulatedBlocksReadBack)
{
    struct Case
    {
        std::uint16_t vendor;
        std::uint16_t model;
        std::uint32_t serial;
        QString name;
        EDID expected;
    };
    // The long name keeps its first 13 characters, "A Monitor Wit", the text space of one
    // descriptor. An empty name must come back as no name rather than as an empty string.
    const Case cases[] = {
        { 0x10AC, 0xD0C4, 0x4C4A3032, "DELL P2419H",
            { 0x10AC, 0xD0C4, 0x4C4A3032, QStringLiteral("DELL P2419H") } },
        { 0x0472, 0x0409, 0, {}, { 0x0472, 0x0409, 0, std::nullopt } },
        // A name fills one descriptor at most.
        { 0x1E6D, 0x5B77, 7, "A Monitor With A Long Name",
            { 0x1E6D, 0x5B77, 7, QStringLiteral("A Monitor Wit") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QByteArray block = SimulatedEDID::make(c.vendor, c.model, c.serial, c.name);
        EXPECT_EQ(block.size(), EDID::blockSize);
        EXPECT_EQ(EDID::parse(block), c.expected);
    }
}

TEST(EDIDTest, NameDescriptorText)
{
    const QByteArray dell = fixture("edid-dell-p2419h.bin");
    // A descriptor is 18 bytes: five of header, then 13 of text. The name descriptor starts at 90,
    // so its text fills 95 to 107 and the next descriptor begins at 108.
    const int nameText = 90 + 5; // a timing, the serial text, then the name
    struct Case
    {
        const char* name;
        QByteArray text;
        std::optional<QString> expected;
    };
    // Texts with a NUL inside need the explicit length, since a QByteArray made from a plain
    // literal stops at the first NUL. The literal with \xFF is split in two because the B after it
    // would otherwise be read as part of the hex escape.
    const Case cases[] = {
        { "thirteen characters, no line feed", "ABCDEFGHIJKLM", QStringLiteral("ABCDEFGHIJKLM") },
        { "ends at the line feed", QByteArray("U27 4K\nXYZW ", 12) + ' ', QStringLiteral("U27 4K") },
        { "surrounding spaces trimmed", "  Studio   \n ", QStringLiteral("Studio") },
        { "control and high bytes dropped",
            QByteArray("A\x01\xFF"
                       "B\n         ",
                13),
            QStringLiteral("AB") },
        { "only spaces gives no name", "\n            ", std::nullopt },
        { "a NUL ends the text", QByteArray("Q\0Z\n         ", 13), QStringLiteral("Q") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A text of another length would shift the descriptor and checksum behind it, and the case
        // would then test something else.
        ASSERT_EQ(c.text.size(), 13);
        QByteArray block = dell;
        block.replace(nameText, 13, c.text);
        const std::optional<EDID> edid = EDID::parse(withChecksum(block));
        ASSERT_TRUE(edid);
        EXPECT_EQ(edid->productName, c.expected);
        EXPECT_EQ(edid->vendor, 0x10ACu);
    }
}

TEST(EDIDTest, ANameSplitOverSeveralDescriptorsIsJoinedInOrder)
{
    // The Dell block: a timing at 54, the serial text at 72, the name at 90, range limits at 108.
    const QByteArray dell = fixture("edid-dell-p2419h.bin");
    // Builds a whole descriptor: the five header bytes with the name tag FC, then the text padded
    // to 13. Padding does not shorten a longer text; the size check in the loop catches that.
    const auto nameDescriptor = [](const QByteArray& text) {
        return QByteArray::fromHex("000000FC00") + text.leftJustified(13, ' ');
    };
    struct Case
    {
        const char* name;
        QByteArray at90;
        QByteArray at108;
        std::optional<QString> expected;
    };
    // Trimming has to come after joining. "Vista Cinema " fills its 13 bytes and ends in the space
    // that separates it from "HD Display", and " Screen 34" brings its own space in front;
    // trimming part by part would run the words together.
    const Case cases[] = {
        { "thirteen characters, then the rest", "Vista Cinema ", "HD Display\n",
            QStringLiteral("Vista Cinema HD Display") },
        { "each part ends at its line feed", "Wide\nXX", " Screen 34\nYY", QStringLiteral("Wide Screen 34") },
        { "a part of padding only adds nothing", "U2720Q\n", "\n", QStringLiteral("U2720Q") },
        { "spaces at the end of the whole trimmed", "Studio Pro ", "   \n", QStringLiteral("Studio Pro") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray block = dell;
        block.replace(90, 18, nameDescriptor(c.at90));
        // Overwrites the range limits, so that two name descriptors stand one after the other.
        block.replace(108, 18, nameDescriptor(c.at108));
        ASSERT_EQ(block.size(), dell.size());
        const std::optional<EDID> edid = EDID::parse(withChecksum(block));
        ASSERT_TRUE(edid);
        EXPECT_EQ(edid->productName, c.expected);
    }
}

TEST(EDIDTest, ATimingDescriptorIsNeverTakenForAName)
{
    // A detailed timing whose fourth byte happens to be 0xFC is no name descriptor.
    QByteArray block = fixture("edid-acer-noname.bin");
    // Byte 3 is where a display descriptor carries its tag. What marks a timing is a pixel clock
    // other than zero in its first two bytes, so the tag alone does not decide.
    block[54 + 3] = char(0xFC);
    const std::optional<EDID> edid = EDID::parse(withChecksum(block));
    ASSERT_TRUE(edid);
    EXPECT_EQ(edid->productName, std::nullopt);
}

TEST(EDIDTest, OnlyAWholeSoundBaseBlockCounts)
{
    const QByteArray good = fixture("edid-dell-p2419h.bin");
    QByteArray badChecksum = good;
    // Flipping one bit moves the sum by one, which is enough to break the checksum while the
    // header stays intact.
    badChecksum[20] = char(badChecksum[20] ^ 0x01);
    QByteArray badHeader = good;
    badHeader[7] = char(0x01);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool parses;
    };
    // The wrong header gets a matching checksum so that the header alone is at fault. The zeros
    // add up to 0 and so pass the checksum as well, which leaves the header to refuse them. The
    // last two cases show that bytes after a whole base block, even half an extension, do no harm.
    const Case cases[] = {
        { "empty", {}, false },
        { "header only", good.left(8), false },
        { "cut one byte short of a block", good.left(127), false },
        { "wrong checksum", badChecksum, false },
        { "wrong header", withChecksum(badHeader), false },
        { "all 0xFF, as an absent EEPROM reads", QByteArray(128, char(0xFF)), false },
        { "all zeros", QByteArray(256, '\0'), false },
        { "cut in the middle of an extension block", fixture("edid-lg-hdr4k-cta.bin").left(128 + 60), true },
        { "trailing bytes of no block", good + QByteArray(5, 'x'), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EDID::parse(c.bytes).has_value(), c.parses);
    }
}

TEST(EDIDTest, AnyBytesAtAllAreSafe)
{
    // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
    QRandomGenerator random(20260101);
    const QByteArray good = fixture("edid-lg-hdr4k-cta.bin");
    for (int round = 0; round < 2000; ++round) {
        // The size runs from 0 to 63 bytes past the fixture: shorter sizes cut it, longer ones are
        // filled up with random bytes.
        const int size = int(random.bounded(good.size() + 64));
        QByteArray bytes = good.left(size);
        while (bytes.size() < size)
            bytes.append(char(random.bounded(256)));
        const int flips = int(random.bounded(4));
        for (int i = 0; i < flips && !bytes.isEmpty(); ++i)
            bytes[int(random.bounded(bytes.size()))] = char(random.bounded(256));
        // Random changes mostly break the checksum, and parsing would then stop early. Mending it
        // in the even rounds lets damaged descriptors reach the name code; the odd rounds keep
        // whatever checksum results.
        if (round % 2 == 0 && bytes.size() >= EDID::blockSize)
            bytes = withChecksum(bytes);
        const std::optional<EDID> edid = EDID::parse(bytes);
        if (edid && edid->productName) {
            // A base block has four descriptors of 13 text bytes, so a joined name cannot pass 52
            // characters.
            EXPECT_LE(edid->productName->size(), 4 * 13);
        }
    }
}

} // namespace
