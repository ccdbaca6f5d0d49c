#pragma once

#include "DisplayTransport.h"

#include <memory>
#include <vector>

namespace Lumivane {

class AVServiceDirectory;

// The link to an external monitor found by the platform's service directory. A plain value: copies
// share the platform link, which lives as long as any copy.
class AVServiceTransport final : public DisplayTransport
{
public:
    AVServiceTransport(QString id, DDCRoute route, std::shared_ptr<I2CLink> link);

    // One link per external service, in the directory's order.
    static std::vector<AVServiceTransport> all(const AVServiceDirectory& directory);

    QString id() const override { return m_id; }
    QString busID() const override { return m_link ? m_link->busID() : m_id; }
    DDCRoute route() const override { return m_route; }

    using DisplayTransport::write;
    std::int32_t write(const QByteArray& bytes, std::uint8_t dataAddress) override;
    I2CReadResult read(int count) override;

    bool lockBus(std::chrono::milliseconds wait) override;
    void unlockBus() override;

    // What a link answers when the platform's I2C calls are missing.
    static constexpr std::int32_t unavailableStatus = 5;

private:
    QString m_id;
    DDCRoute m_route;
    std::shared_ptr<I2CLink> m_link;
};

} // namespace Lumivane
