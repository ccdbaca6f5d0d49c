#pragma once

#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Lumivane {

class LightSensor;
class LightSensorClient;

// The room's light from the ambient light sensor, and whether the lid (where the sensor sits) is closed.
//
// One per platform; every operation may be called from any thread. Clients are made lazily, one per
// source, and kept; the source that gave the last reading is asked first next time.
class AmbientLight
{
public:
    explicit AmbientLight(LightSensor& sensor);
    ~AmbientLight();

    AmbientLight(const AmbientLight&) = delete;
    AmbientLight& operator=(const AmbientLight&) = delete;

    // Some source reaches at least one sensor.
    bool isAvailable();
    // The first usable level (finite, not negative) in lux, or nothing.
    std::optional<double> lux();
    bool lidClosed();

    // The sensors that the source's client reaches; empty without a client or for a source that does
    // not exist.
    std::vector<QString> sensors(int source);

private:
    struct Found
    {
        LightSensorClient* client = nullptr;
        std::vector<QString> sensors;
    };
    Found find(int source);

    LightSensor& m_sensor;
    // Guards m_clients, client creation with the first look at its sensors, and writes of m_working.
    std::mutex m_lock;
    // Clients are never removed, so a pointer taken under the lock stays valid.
    std::map<int, std::unique_ptr<LightSensorClient>> m_clients;
    std::atomic<int> m_working = 0;
};

} // namespace Lumivane
