/*
 * Decodes the identity fields of a raw EDID. Length, header and checksum are tested before any
 * field is read, so the fixed offsets further down need no bounds checks of their own.
 */
#include "EDID.h"

#include "Platform/MonitorName.h"

#include <array>
#include <numeric>

namespace Lumivane {

namespace {

constexpr std::array<std::uint8_t, 8> header { 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00 };

std::uint8_t byteAt(QByteArrayView bytes, int index)
{
    // Where char is signed, 0xAC would otherwise widen to a negative number and its sign bits
    // would spoil the ORs in parse().
    return static_cast<std::uint8_t>(bytes[index]);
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
    // The vendor is stored high byte first, the model and serial low byte first: model bytes 0x34
    // 0x12 give 0x1234.
    edid.vendor = std::uint32_t(byteAt(block, 8)) << 8 | byteAt(block, 9);
    edid.model = std::uint32_t(byteAt(block, 10)) | std::uint32_t(byteAt(block, 11)) << 8;
    edid.serial = std::uint32_t(byteAt(block, 12)) | std::uint32_t(byteAt(block, 13)) << 8
        | std::uint32_t(byteAt(block, 14)) << 16 | std::uint32_t(byteAt(block, 15)) << 24;
    edid.productName = MonitorName::fromEDID(block);
    return edid;
}

} // namespace Lumivane
