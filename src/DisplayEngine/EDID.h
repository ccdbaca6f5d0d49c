#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

namespace Lumivane {

// What a display's EDID says about who it is: the numbers of its base block and the name in its monitor
// name descriptors.
struct EDID
{
    // The manufacturer id as the block holds it (three letters packed into 16 bits, "DEL" is 0x10AC).
    std::uint32_t vendor = 0;
    // The manufacturer's product code.
    std::uint32_t model = 0;
    // The numeric serial number; 0 when the display reports none.
    std::uint32_t serial = 0;
    // The monitor name, joined from every name descriptor in order; nothing when there is none or they
    // hold no printable text.
    std::optional<QString> productName;

    friend bool operator==(const EDID&, const EDID&) = default;

    // The base block's facts. Nothing unless the bytes start with a whole 128-byte base block that has
    // the fixed header and a correct checksum; extension blocks and anything after them are not read.
    static std::optional<EDID> parse(QByteArrayView bytes);

    static constexpr int blockSize = 128;
};

} // namespace Lumivane
