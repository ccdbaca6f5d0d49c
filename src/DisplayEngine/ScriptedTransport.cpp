/*
 * Plays a monitor link from a script: each successful read takes the next reply off the front of a
 * queue, and each write is recorded with its address. One mutex guards the queue, both logs and
 * the two preset results, so they can be changed or inspected while another thread reads and
 * writes.
 */
#include "ScriptedTransport.h"

#include <algorithm>

namespace Lumivane {

ScriptedTransport::ScriptedTransport(QString id, QList<QByteArray> replies, DDCRoute route)
    : m_id(std::move(id))
    , m_replies(std::move(replies))
    , m_route(route)
{ }

std::int32_t ScriptedTransport::write(const QByteArray& bytes, std::uint8_t dataAddress)
{
    std::lock_guard lock(m_lock);
    // Both logs grow under one lock, so entry n of each belongs to the same write.
    m_written.append(bytes);
    m_writtenAddresses.append(dataAddress);
    return m_writeResult;
}

I2CReadResult ScriptedTransport::read(int count)
{
    std::lock_guard lock(m_lock);
    if (m_readResult != 0)
        return { m_readResult, QByteArray() };
    if (m_replies.isEmpty())
        return { 0, QByteArray() };
    // A negative count is treated as 0, which still uses up a reply.
    const qsizetype size = std::max(count, 0);
    QByteArray reply = m_replies.takeFirst().left(size);
    // left() has already cut the reply to size, so the padding is never negative: 3 bytes read
    // with a count of 11 get 8 zeros.
    reply.append(QByteArray(size - reply.size(), '\0'));
    return { 0, reply };
}

QList<QByteArray> ScriptedTransport::written() const
{
    std::lock_guard lock(m_lock);
    return m_written;
}

QList<std::uint8_t> ScriptedTransport::writtenAddresses() const
{
    std::lock_guard lock(m_lock);
    return m_writtenAddresses;
}

std::int32_t ScriptedTransport::writeResult() const
{
    std::lock_guard lock(m_lock);
    return m_writeResult;
}

void ScriptedTransport::setWriteResult(std::int32_t status)
{
    std::lock_guard lock(m_lock);
    m_writeResult = status;
}

std::int32_t ScriptedTransport::readResult() const
{
    std::lock_guard lock(m_lock);
    return m_readResult;
}

void ScriptedTransport::setReadResult(std::int32_t status)
{
    std::lock_guard lock(m_lock);
    m_readResult = status;
}

} // namespace Lumivane
