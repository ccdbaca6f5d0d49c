#pragma once

#include "DisplayTransport.h"

#include <QList>
#include <mutex>

namespace Lumivane {

// A link that replays replies given in advance and records what was written, so that the layers
// above can be driven without a monitor.
class ScriptedTransport final : public DisplayTransport
{
public:
    ScriptedTransport(QString id, QList<QByteArray> replies, DDCRoute route = DDCRoute::direct);

    QString id() const override { return m_id; }
    DDCRoute route() const override { return m_route; }

    // Logged under the lock, also when writeResult makes the write fail.
    using DisplayTransport::write;
    std::int32_t write(const QByteArray& bytes, std::uint8_t dataAddress) override;
    // The next reply, padded with zeros or cut to count; no bytes once the replies run out.
    I2CReadResult read(int count) override;

    QList<QByteArray> written() const;
    QList<std::uint8_t> writtenAddresses() const;

    std::int32_t writeResult() const;
    void setWriteResult(std::int32_t status);
    // When not 0, every read fails with it and leaves the replies alone.
    std::int32_t readResult() const;
    void setReadResult(std::int32_t status);

private:
    const QString m_id;
    mutable std::mutex m_lock;
    QList<QByteArray> m_replies;
    QList<QByteArray> m_written;
    QList<std::uint8_t> m_writtenAddresses;
    std::int32_t m_writeResult = 0;
    std::int32_t m_readResult = 0;
    const DDCRoute m_route;
};

} // namespace Lumivane
