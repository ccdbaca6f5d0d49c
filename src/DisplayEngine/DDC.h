#pragma once

#include "DDCReply.h"

#include <QByteArray>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

namespace Lumivane {

// The timing of one monitor link, and the DDC/CI codec: pure functions that build request frames and
// take replies apart.
//
// On the wire a request is the device's write address 0x6E, the source address, the length byte, the
// payload and the checksum. The source address travels as the I2C write's data address, so a frame
// built here starts at the length byte.
struct DDC
{
    // Pause between a request's last write and the read of its reply.
    std::chrono::milliseconds replyDelay { 90 };
    // Least time from a request's last write to the start of the next request; also the pause before
    // an unusable reply is asked for again.
    std::chrono::milliseconds writeDelay { 55 };
    // How often one read or one capabilities fragment is tried; below 1 counts as 1.
    int readAttempts = 3;

    // The host's source address, sent with every request but LG's own input switching.
    static constexpr std::uint8_t sourceAddress = 0x51;
    // The source address LG monitors expect with their own input-switching command.
    static constexpr std::uint8_t lgSourceAddress = 0x50;

    int attemptCount() const { return std::max(readAttempts, 1); }

    // Length byte, payload and checksum of a request. Payloads have 2 to 4 bytes.
    static QByteArray frame(const QByteArray& payload, std::uint8_t source);
    // A Set VCP Feature request.
    static QByteArray setRequest(std::uint8_t code, std::uint16_t value, std::uint8_t source);
    // The 11 bytes read after a Get VCP Feature request for `expecting`. A well-formed reply whose result
    // code says the monitor lacks the code is an answer too, not a failed read.
    static DDCReply parse(const QByteArray& bytes, std::uint8_t expecting);
    // The data bytes of a Capabilities Reply fragment read for `offset`, or nothing when the bytes are
    // no usable fragment. NUL bytes are kept.
    static std::optional<QByteArray> parseCapabilities(const QByteArray& bytes, std::uint16_t offset);

    bool operator==(const DDC& other) const = default;
};

} // namespace Lumivane
