#include "DDC.h"

#include <QtGlobal>

namespace Lumivane {

namespace {

constexpr std::uint8_t displayAddress = 0x6E; // the monitor's write address, as the replies' source
constexpr std::uint8_t hostAddress = 0x50; // the host's address that replies are checksummed against
constexpr std::uint8_t vcpReplyLength = 0x88;
constexpr std::uint8_t nullMessageLength = 0x80;
constexpr std::uint8_t getVCPReplyOpcode = 0x02;
constexpr std::uint8_t unsupportedCodeResult = 0x01;
constexpr std::uint8_t capabilitiesReplyOpcode = 0xE3;
constexpr int vcpReplySize = 11;
constexpr int fragmentHeaderSize = 5;
constexpr int maxFragmentData = 32;

std::uint8_t byteAt(const QByteArray& bytes, qsizetype index)
{
    return static_cast<std::uint8_t>(bytes[index]);
}

std::uint16_t wordAt(const QByteArray& bytes, qsizetype index)
{
    return static_cast<std::uint16_t>(byteAt(bytes, index) << 8 | byteAt(bytes, index + 1));
}

bool isFragmentData(std::uint8_t byte)
{
    return byte == 0x00 || (byte >= 0x20 && byte <= 0x7E);
}

} // namespace

QByteArray DDC::frame(const QByteArray& payload, std::uint8_t source)
{
    // The length byte has seven bits for the count.
    Q_ASSERT(payload.size() < 0x80);
    const auto length = static_cast<std::uint8_t>(0x80 | payload.size());
    std::uint8_t checksum = displayAddress ^ source ^ length;
    for (const char byte : payload)
        checksum ^= static_cast<std::uint8_t>(byte);

    QByteArray frame;
    frame.reserve(payload.size() + 2);
    frame.append(static_cast<char>(length));
    frame.append(payload);
    frame.append(static_cast<char>(checksum));
    return frame;
}

QByteArray DDC::setRequest(std::uint8_t code, std::uint16_t value, std::uint8_t source)
{
    const char payload[]
        = { 0x03, static_cast<char>(code), static_cast<char>(value >> 8), static_cast<char>(value & 0xFF) };
    return frame(QByteArray(payload, sizeof payload), source);
}

DDCReply DDC::parse(const QByteArray& bytes, std::uint8_t expecting)
{
    if (bytes.size() < vcpReplySize || byteAt(bytes, 0) != displayAddress)
        return DDCReply::noReply(bytes);
    if (byteAt(bytes, 1) == nullMessageLength)
        return DDCReply::nullMessage();
    const std::uint8_t result = byteAt(bytes, 3);
    if (byteAt(bytes, 2) != getVCPReplyOpcode || (result != 0x00 && result != unsupportedCodeResult)
        || byteAt(bytes, 4) != expecting)
        return DDCReply::noReply(bytes);

    // The length byte takes no part: some monitors send a wrong one with a checksum made over 0x88.
    std::uint8_t check = hostAddress ^ byteAt(bytes, 0) ^ vcpReplyLength;
    for (qsizetype i = 2; i < vcpReplySize; ++i)
        check ^= byteAt(bytes, i);
    if (check != 0)
        return DDCReply::noReply(bytes);

    if (result == unsupportedCodeResult)
        return DDCReply::unsupported();
    return DDCReply::value(wordAt(bytes, 8), wordAt(bytes, 6));
}

std::optional<QByteArray> DDC::parseCapabilities(const QByteArray& bytes, std::uint16_t offset)
{
    if (bytes.size() < fragmentHeaderSize + 1 || byteAt(bytes, 0) != displayAddress
        || byteAt(bytes, 2) != capabilitiesReplyOpcode || byteAt(bytes, 3) != (offset >> 8)
        || byteAt(bytes, 4) != (offset & 0xFF))
        return std::nullopt;

    // The length byte is not trusted: the data length is found by trying each one, longest first. A
    // candidate without NUL wins over a longer one with NUL, since NUL padding after the data can
    // pass the test at a longer length.
    const std::uint8_t header
        = hostAddress ^ displayAddress ^ capabilitiesReplyOpcode ^ byteAt(bytes, 3) ^ byteAt(bytes, 4);
    const int longest
        = static_cast<int>(std::min<qsizetype>(bytes.size() - fragmentHeaderSize - 1, maxFragmentData));

    // Running XOR of the data bytes and whether they are all text, for every prefix length.
    std::uint8_t prefixXor[maxFragmentData + 1] = {};
    bool prefixIsText[maxFragmentData + 1] = { true };
    bool prefixHasNul[maxFragmentData + 1] = { false };
    for (int k = 1; k <= longest; ++k) {
        const std::uint8_t byte = byteAt(bytes, fragmentHeaderSize + k - 1);
        prefixXor[k] = prefixXor[k - 1] ^ byte;
        prefixIsText[k] = prefixIsText[k - 1] && isFragmentData(byte);
        prefixHasNul[k] = prefixHasNul[k - 1] || byte == 0x00;
    }

    std::optional<int> longestAccepted;
    for (int k = longest; k >= 0; --k) {
        if (!prefixIsText[k])
            continue;
        const auto length = static_cast<std::uint8_t>(0x80 | (k + 3));
        if ((header ^ length ^ prefixXor[k]) != byteAt(bytes, fragmentHeaderSize + k))
            continue;
        if (!prefixHasNul[k])
            return bytes.mid(fragmentHeaderSize, k);
        if (!longestAccepted)
            longestAccepted = k;
    }
    if (!longestAccepted)
        return std::nullopt;
    return bytes.mid(fragmentHeaderSize, *longestAccepted);
}

} // namespace Lumivane
