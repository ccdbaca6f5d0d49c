#pragma once

#include <QByteArray>
#include <cstdint>

namespace Lumivane {

// The outcome of one VCP read. Bus outcomes are values: a failed read is a reply too.
class DDCReply
{
public:
    enum class Kind
    {
        // A valid Get VCP Feature reply for the code asked for.
        value,
        // Bytes came back but are no valid reply for that code; kept for diagnosis.
        noReply,
        // The I2C layer answered with a non-zero status.
        transportFailed,
        // The monitor answered with a DDC/CI null message.
        nullMessage,
        // A valid Get VCP Feature reply whose result code says the monitor lacks the code asked for.
        unsupported,
    };

    // A read that brought nothing: no reply and no bytes.
    DDCReply() = default;

    static DDCReply value(std::uint16_t current, std::uint16_t max);
    static DDCReply noReply(QByteArray bytes);
    static DDCReply transportFailed(std::int32_t code);
    static DDCReply nullMessage();
    static DDCReply unsupported();

    Kind kind() const { return m_kind; }
    bool isValue() const { return m_kind == Kind::value; }

    // The payloads; each is zero or empty for the other kinds.
    std::uint16_t current() const { return m_current; }
    std::uint16_t max() const { return m_max; }
    const QByteArray& bytes() const { return m_bytes; }
    // The platform status of a transport failure.
    std::int32_t code() const { return m_code; }

    bool operator==(const DDCReply& other) const = default;

private:
    explicit DDCReply(Kind kind)
        : m_kind(kind)
    { }

    Kind m_kind = Kind::noReply;
    std::uint16_t m_current = 0;
    std::uint16_t m_max = 0;
    QByteArray m_bytes;
    std::int32_t m_code = 0;
};

} // namespace Lumivane
