/*
 * Finds a usable light level by walking the sensor sources and asking each one's client for its
 * sensors. find() is the shared step: sensors(), and through it isAvailable(), use its list, while
 * lux() also reads levels through its client pointer. find() releases m_lock before a level is
 * read, and the source that gave one goes first in the next walk.
 */
#include "AmbientLight.h"

#include "Platform/LightSensor.h"

#include <cmath>

namespace Lumivane {

AmbientLight::AmbientLight(LightSensor& sensor)
    : m_sensor(sensor)
{ }

AmbientLight::~AmbientLight() = default;

AmbientLight::Found AmbientLight::find(int source)
{
    if (source < 0 || source >= m_sensor.sourceCount())
        return {};

    // Held from the lookup through connect() and emplace(), so two threads asking for the same new
    // source cannot both create a client.
    const std::lock_guard guard(m_lock);
    auto existing = m_clients.find(source);
    if (existing == m_clients.end()) {
        // A source that cannot be reached now leaves nothing behind, so the next call tries again.
        std::unique_ptr<LightSensorClient> client = m_sensor.connect(source);
        if (!client)
            return {};
        existing = m_clients.emplace(source, std::move(client)).first;
    }
    LightSensorClient* client = existing->second.get();
    return { client, client->sensors() };
}

std::vector<QString> AmbientLight::sensors(int source)
{
    return find(source).sensors;
}

bool AmbientLight::isAvailable()
{
    const int count = m_sensor.sourceCount();
    for (int source = 0; source < count; ++source) {
        if (!sensors(source).empty())
            return true;
    }
    return false;
}

std::optional<double> AmbientLight::lux()
{
    const int count = m_sensor.sourceCount();
    if (count <= 0)
        return std::nullopt;

    // A stale read of m_working only changes the order in which sources are asked.
    const int working = m_working.load();
    std::vector<int> order;
    order.reserve(count);
    // With 3 sources and 2 remembered, the order is 2, 0, 1. A remembered index that the count no
    // longer covers is skipped, leaving 0, 1, 2.
    if (working >= 0 && working < count)
        order.push_back(working);
    for (int source = 0; source < count; ++source) {
        if (source != working)
            order.push_back(source);
    }

    for (const int source : order) {
        const Found found = find(source);
        for (const QString& sensor : found.sensors) {
            const std::optional<double> level = found.client->lux(sensor);
            if (level && std::isfinite(*level) && *level >= 0) {
                const std::lock_guard guard(m_lock);
                m_working = source;
                return level;
            }
        }
    }
    return std::nullopt;
}

bool AmbientLight::lidClosed()
{
    return m_sensor.lidClosed();
}

} // namespace Lumivane
