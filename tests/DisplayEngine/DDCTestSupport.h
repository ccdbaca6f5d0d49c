/*
 * Builds monitor replies byte by byte for the tests and prints a DDCReply when an expectation
 * fails. Both reply builders lay out the message through bytes() and append an XOR checksum that
 * starts from 0x50, a value not itself in the message.
 */
#pragma once

#include "DisplayEngine/DDCReply.h"

#include <QByteArray>
#include <cstdint>
#include <initializer_list>
#include <ostream>

namespace Lumivane {

// Takes ints so that callers can write 0x80 and above without casts; the low byte of each is kept.
inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int value : values)
        result.append(static_cast<char>(value));
    return result;
}

// A monitor's Get VCP Feature reply, as the standard lays it out.
inline QByteArray vcpReply(std::uint8_t code, std::uint16_t current, std::uint16_t max)
{
    // The maximum comes before the current value, high bytes first: current 0x1234 of 0xFFFF gives
    // FF FF 12 34.
    QByteArray reply
        = bytes({ 0x6E, 0x88, 0x02, 0x00, code, 0x00, max >> 8, max & 0xFF, current >> 8, current & 0xFF });
    std::uint8_t checksum = 0x50;
    for (const char byte : reply)
        checksum ^= static_cast<std::uint8_t>(byte);
    reply.append(static_cast<char>(checksum));
    return reply;
}

// A monitor's Capabilities Reply fragment, padded with zeros to the 38 bytes the host reads.
inline QByteArray capabilitiesFragment(std::uint16_t offset, const QByteArray& data, int size = 38)
{
    // The length counts the opcode and offset too: 32 text bytes give 0x80 | 35 = 0xA3.
    QByteArray fragment
        = bytes({ 0x6E, 0x80 | static_cast<int>(data.size() + 3), 0xE3, offset >> 8, offset & 0xFF }) + data;
    std::uint8_t checksum = 0x50;
    for (const char byte : fragment)
        checksum ^= static_cast<std::uint8_t>(byte);
    fragment.append(static_cast<char>(checksum));
    // A smaller size cuts nothing off.
    if (fragment.size() < size)
        fragment.append(QByteArray(size - fragment.size(), '\0'));
    return fragment;
}

// GoogleTest finds this through the argument's namespace, so it must stay beside DDCReply.
inline void PrintTo(const DDCReply& reply, std::ostream* out)
{
    switch (reply.kind()) {
    case DDCReply::Kind::value:
        *out << "value(current " << reply.current() << ", max " << reply.max() << ")";
        return;
    case DDCReply::Kind::noReply:
        *out << "noReply(" << reply.bytes().toHex(' ').toStdString() << ")";
        return;
    case DDCReply::Kind::transportFailed:
        *out << "transportFailed(" << reply.code() << ")";
        return;
    case DDCReply::Kind::nullMessage:
        *out << "nullMessage";
        return;
    case DDCReply::Kind::unsupported:
        *out << "unsupported";
        return;
    }
}

} // namespace Lumivane
