/*
 * Builds an EDID base block byte by byte in memory, finishing with the checksum over everything
 * written before it.
 */
#include "SimulatedEDID.h"

namespace Lumivane::SimulatedEDID {

QByteArray make(std::uint16_t vendor, std::uint16_t model, std::uint32_t serial, const QString& name)
{
    QByteArray block(128, '\0');
    block.replace(0, 8, QByteArray::fromHex("00FFFFFFFFFFFF00"));
    // The vendor is stored high byte first, the model and serial low byte first.
    block[8] = char(vendor >> 8);
    block[9] = char(vendor & 0xFF);
    block[10] = char(model & 0xFF);
    block[11] = char(model >> 8);
    for (int i = 0; i < 4; ++i)
        block[12 + i] = char((serial >> (8 * i)) & 0xFF);
    block[18] = 1;
    block[19] = 4;
    if (!name.isEmpty()) {
        QByteArray text = name.toLatin1().left(13);
        // A 4-character name gets a newline and 8 spaces to fill its 13 bytes.
        if (text.size() < 13)
            text += '\n' + QByteArray(12 - text.size(), ' ');
        block[54 + 3] = char(0xFC);
        block.replace(54 + 5, 13, text);
    }
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += std::uint8_t(block[i]);
    block[127] = char((256 - sum % 256) % 256);
    return block;
}

} // namespace Lumivane::SimulatedEDID
