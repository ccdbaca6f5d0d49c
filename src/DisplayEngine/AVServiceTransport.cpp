/*
 * Turns each external service the directory reports into a transport that shares its I2C link, and
 * passes writes, reads and bus locking to that link at the route's chip address. Without a link,
 * write() and read() answer unavailableStatus, lockBus() answers false and unlockBus() does
 * nothing.
 */
#include "AVServiceTransport.h"

#include "AVService.h"
#include "Platform/AVServiceDirectory.h"

#include <utility>

namespace Lumivane {

AVServiceTransport::AVServiceTransport(QString id, DDCRoute route, std::shared_ptr<I2CLink> link)
    : m_id(std::move(id))
    , m_route(route)
    , m_link(std::move(link))
{ }

std::vector<AVServiceTransport> AVServiceTransport::all(const AVServiceDirectory& directory)
{
    std::vector<AVServiceTransport> links;
    for (const AVService::ExternalService& service : AVService::externalServices(directory))
        links.emplace_back(service.registryPath, service.route, service.service);
    return links;
}

std::int32_t AVServiceTransport::write(const QByteArray& bytes, std::uint8_t dataAddress)
{
    if (!m_link)
        return unavailableStatus;
    return m_link->write(m_route.chipAddress(), dataAddress, bytes);
}

I2CReadResult AVServiceTransport::read(int count)
{
    if (!m_link)
        return { unavailableStatus, QByteArray() };
    // The read fills a buffer of exactly count bytes, zeros where the link left nothing.
    I2CReadResult result = m_link->read(m_route.chipAddress(), count);
    // For a count of 11 and 4 bytes from the link, truncate() changes nothing and 7 zeros are
    // appended; 15 bytes are cut to 11. A negative count leaves the result as it came.
    if (count >= 0 && result.bytes.size() != count) {
        result.bytes.truncate(count);
        result.bytes.append(QByteArray(count - result.bytes.size(), '\0'));
    }
    return result;
}

bool AVServiceTransport::lockBus(std::chrono::milliseconds wait)
{
    return m_link && m_link->lockBus(wait);
}

void AVServiceTransport::unlockBus()
{
    if (m_link)
        m_link->unlockBus();
}

} // namespace Lumivane
