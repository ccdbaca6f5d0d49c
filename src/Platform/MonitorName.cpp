#include "MonitorName.h"

#include <array>
#include <cstdint>
#include <numeric>

namespace Lumivane::MonitorName {

namespace {

constexpr int blockSize = 128;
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

bool isBaseBlock(QByteArrayView block)
{
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (byteAt(block, int(i)) != header[i])
            return false;
    }
    const unsigned sum = std::accumulate(block.begin(), block.end(), 0u,
        [](unsigned total, char byte) { return total + static_cast<std::uint8_t>(byte); });
    return sum % 256 == 0;
}

// A display descriptor, unlike a timing descriptor, starts with a zero pixel clock and a zero byte.
bool isNameDescriptor(QByteArrayView block, int offset)
{
    return byteAt(block, offset) == 0 && byteAt(block, offset + 1) == 0 && byteAt(block, offset + 2) == 0
        && byteAt(block, offset + 3) == monitorNameTag;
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

std::optional<QString> fromEDID(QByteArrayView edid)
{
    if (edid.size() < blockSize)
        return std::nullopt;
    const QByteArrayView block = edid.first(blockSize);
    if (!isBaseBlock(block))
        return std::nullopt;
    // A name longer than one descriptor holds goes on in the next ones, in order.
    QString name;
    for (const int offset : descriptorOffsets) {
        if (isNameDescriptor(block, offset))
            name += descriptorText(block, offset);
    }
    name = name.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QString withoutReaderMark(const QString& name)
{
    if (name.size() > descriptorTextLength || !name.endsWith(QLatin1Char('-')))
        return name;
    const QString cut = name.chopped(1).trimmed();
    return cut.isEmpty() ? name : cut;
}

QString shown(const QString& desktopName, const std::optional<QString>& edidName)
{
    return edidName ? *edidName : withoutReaderMark(desktopName);
}

} // namespace Lumivane::MonitorName
