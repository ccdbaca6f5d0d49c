/*
 * Builds replies whose kind fixes which payload is filled; the rest keep their zero or empty
 * defaults, so equal outcomes compare equal.
 */
#include "DDCReply.h"

#include <utility>

namespace Lumivane {

DDCReply DDCReply::value(std::uint16_t current, std::uint16_t max)
{
    DDCReply reply(Kind::value);
    reply.m_current = current;
    reply.m_max = max;
    return reply;
}

DDCReply DDCReply::noReply(QByteArray bytes)
{
    DDCReply reply(Kind::noReply);
    reply.m_bytes = std::move(bytes);
    return reply;
}

DDCReply DDCReply::transportFailed(std::int32_t code)
{
    DDCReply reply(Kind::transportFailed);
    // Stored unchecked: the kind alone marks the failure, even with code 0.
    reply.m_code = code;
    return reply;
}

DDCReply DDCReply::nullMessage()
{
    return DDCReply(Kind::nullMessage);
}

DDCReply DDCReply::unsupported()
{
    return DDCReply(Kind::unsupported);
}

} // namespace Lumivane
