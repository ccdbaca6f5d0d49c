/*
 * Keeps scripted sensors, grouped by source number, in one State that the simulation and its
 * clients share. connect() hands out a Client bound to one source, and that client looks its
 * source up afresh under the State's mutex on each call. Because the State is held by shared_ptr,
 * a client can outlive the simulation that made it.
 */
#include "SimulatedLightSensor.h"

#include <map>

namespace Lumivane {

struct SimulatedLightSensor::State
{
    struct Source
    {
        bool reachable = true;
        int connections = 0;
        std::vector<Sensor> sensors;
    };

    mutable std::mutex mutex;
    int sourceCount = 1;
    // Access through operator[] creates a source with the defaults above, so one can be scripted
    // before setSourceCount() takes it in.
    std::map<int, Source> sources;
    bool lidClosed = false;
    std::vector<std::pair<int, QString>> readings;
};

// Reads the shared state live, so scripting after the client was made shows through it.
class SimulatedLightSensor::Client final : public LightSensorClient
{
public:
    Client(std::shared_ptr<State> state, int source)
        : m_state(std::move(state))
        , m_source(source)
    { }

    std::vector<QString> sensors() override
    {
        const std::lock_guard guard(m_state->mutex);
        std::vector<QString> names;
        for (const Sensor& sensor : m_state->sources[m_source].sensors)
            names.push_back(sensor.name);
        return names;
    }

    std::optional<double> lux(const QString& name) override
    {
        const std::lock_guard guard(m_state->mutex);
        // Recorded before the lookup, so asking for an unknown sensor counts as a reading too.
        m_state->readings.emplace_back(m_source, name);
        for (const Sensor& sensor : m_state->sources[m_source].sensors) {
            // The first sensor of that name answers. One without a lux value gives the same empty
            // result as an unknown name.
            if (sensor.name == name)
                return sensor.lux;
        }
        return std::nullopt;
    }

private:
    std::shared_ptr<State> m_state;
    int m_source;
};

SimulatedLightSensor::SimulatedLightSensor()
    : m_state(std::make_shared<State>())
{ }

SimulatedLightSensor::~SimulatedLightSensor() = default;

int SimulatedLightSensor::sourceCount() const
{
    const std::lock_guard guard(m_state->mutex);
    return m_state->sourceCount;
}

std::unique_ptr<LightSensorClient> SimulatedLightSensor::connect(int source)
{
    const std::lock_guard guard(m_state->mutex);
    State::Source& entry = m_state->sources[source];
    // With a count of 1 only source 0 passes. Reachability is checked here alone: a client made
    // earlier keeps answering after its source becomes unreachable, and refused attempts are not
    // counted as connections.
    if (source < 0 || source >= m_state->sourceCount || !entry.reachable)
        return nullptr;
    ++entry.connections;
    return std::make_unique<Client>(m_state, source);
}

bool SimulatedLightSensor::lidClosed()
{
    const std::lock_guard guard(m_state->mutex);
    return m_state->lidClosed;
}

void SimulatedLightSensor::setSourceCount(int count)
{
    const std::lock_guard guard(m_state->mutex);
    m_state->sourceCount = count;
}

void SimulatedLightSensor::setReachable(int source, bool reachable)
{
    const std::lock_guard guard(m_state->mutex);
    m_state->sources[source].reachable = reachable;
}

void SimulatedLightSensor::setSensors(int source, std::vector<Sensor> sensors)
{
    const std::lock_guard guard(m_state->mutex);
    m_state->sources[source].sensors = std::move(sensors);
}

void SimulatedLightSensor::setLux(int source, const QString& name, std::optional<double> lux)
{
    const std::lock_guard guard(m_state->mutex);
    for (Sensor& sensor : m_state->sources[source].sensors) {
        // Sensors that share the name all change; an unknown name changes nothing.
        if (sensor.name == name)
            sensor.lux = lux;
    }
}

void SimulatedLightSensor::setLidClosed(bool closed)
{
    const std::lock_guard guard(m_state->mutex);
    m_state->lidClosed = closed;
}

int SimulatedLightSensor::connections(int source) const
{
    const std::lock_guard guard(m_state->mutex);
    // Uses find() so that asking about a source never mentioned does not create it.
    const auto found = m_state->sources.find(source);
    return found == m_state->sources.end() ? 0 : found->second.connections;
}

std::vector<std::pair<int, QString>> SimulatedLightSensor::readings() const
{
    const std::lock_guard guard(m_state->mutex);
    return m_state->readings;
}

} // namespace Lumivane
