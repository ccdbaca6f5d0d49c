#pragma once

#include "LightSensor.h"

#include <QString>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace Lumivane {

// Scriptable light sensors behind any number of sources, and a lid. Starts with one reachable source
// without sensors, and the lid open. Records every reading asked for, in order.
class SimulatedLightSensor final : public LightSensor
{
public:
    struct Sensor
    {
        QString name;
        // What the sensor reports; nothing for no reading in lux.
        std::optional<double> lux;
    };

    SimulatedLightSensor();
    ~SimulatedLightSensor() override;

    int sourceCount() const override;
    std::unique_ptr<LightSensorClient> connect(int source) override;
    bool lidClosed() override;

    void setSourceCount(int count);
    // An unreachable source makes no client.
    void setReachable(int source, bool reachable);
    void setSensors(int source, std::vector<Sensor> sensors);
    void setLux(int source, const QString& sensor, std::optional<double> lux);
    void setLidClosed(bool closed);

    // How many clients the source has made.
    int connections(int source) const;
    // Every reading asked for: the source and the sensor.
    std::vector<std::pair<int, QString>> readings() const;

private:
    struct State;
    class Client;

    std::shared_ptr<State> m_state;
};

} // namespace Lumivane
