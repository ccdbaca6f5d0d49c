#include "EDID.h"

#include <array>
#include <numeric>

namespace Lumivane {

namespace {

constexpr std::array<std::uint8_t, 8> header { 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00 };
// The four 18-byte descriptors of the base block.
constexpr std::array<int, 4> descriptorOffsets { 54, 72, 90, 108 };
constexpr std::uint8_t monitorNameTag = 0xFC;
constexpr int descriptorTextOffset = 5;
constexpr int descriptorTextLength = 13;

std::uint8_t byteAt(QByteArrayView bytes, int index)
{
    return static_cast<std::uint8_t>(bytes[index]);
}

// A display descriptor, unlike a timing descriptor, starts with a zero pixel clock and a zero byte.
bool isDescriptorWithTag(QByteArrayView block, int offset, std::uint8_t tag)
{
    return byteAt(block, offset) == 0 && byteAt(block, offset + 1) == 0 && byteAt(block, offset + 2) == 0
        && byteAt(block, offset + 3) == tag;
}

// One descriptor's part of the name: it ends at a line feed and is padded with spaces; anything outside
// printable ASCII is dropped rather than trusted.
QString descriptorText(QByteArrayView block, int offset)
{
    QString text;
    for (int i = 0; i < descriptorTextLength; ++i) {
        const std::uint8_t byte = byteAt(block, offset + descriptorTextOffset + i);
        if (byte == 0x0A || byte == 0x00)
            break;
        if (byte >= 0x20 && byte <= 0x7E)
            text.append(QChar(byte));
    }
    return text;
}

} // namespace

std::optional<EDID> EDID::parse(QByteArrayView bytes)
{
    if (bytes.size() < blockSize)
        return std::nullopt;
    const QByteArrayView block = bytes.first(blockSize);
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (byteAt(block, int(i)) != header[i])
            return std::nullopt;
    }
    const unsigned sum = std::accumulate(block.begin(), block.end(), 0u,
        [](unsigned total, char byte) { return total + static_cast<std::uint8_t>(byte); });
    if (sum % 256 != 0)
        return std::nullopt;

    EDID edid;
    edid.vendor = std::uint32_t(byteAt(block, 8)) << 8 | byteAt(block, 9);
    edid.model = std::uint32_t(byteAt(block, 10)) | std::uint32_t(byteAt(block, 11)) << 8;
    edid.serial = std::uint32_t(byteAt(block, 12)) | std::uint32_t(byteAt(block, 13)) << 8
        | std::uint32_t(byteAt(block, 14)) << 16 | std::uint32_t(byteAt(block, 15)) << 24;
    // A name longer than one descriptor holds goes on in the next ones, in order.
    QString name;
    for (const int offset : descriptorOffsets) {
        if (isDescriptorWithTag(block, offset, monitorNameTag))
            name += descriptorText(block, offset);
    }
    name = name.trimmed();
    if (!name.isEmpty())
        edid.productName = name;
    return edid;
}

} // namespace Lumivane
