/*
 * Fills the simulated sound system with outputs and playing streams, and reads outputs back
 * through the model. What a test puts in reaches the model only with a later reading, so output
 * waits for it rather than looking once.
 */
#pragma once

#include "AppModelFixture.h"

namespace Lumivane::Testing {

// A model over simulated sound devices and players.
class SoundTest : public AppModelTest
{
protected:
    void putOutput(quint32 id, const QString& name, std::optional<double> volume, QString monitorName = {})
    {
        AudioDeviceInfo device;
        device.id = id;
        device.name = name;
        device.volume = volume;
        // An output given no volume is also one whose volume can't be set.
        device.volumeSettable = volume.has_value();
        if (!monitorName.isEmpty())
            device.monitorName = monitorName;
        platform.simulatedAudio().putDevice(device);
    }
    void putPlayer(quint32 stream, quint32 device, qint32 pid, const QString& app)
    {
        AudioStreamInfo info;
        info.id = stream;
        info.device = device;
        info.pid = pid;
        info.applicationName = app;
        platform.simulatedAudio().putStream(info, true);
    }
    // The model's output with this id, once a reading has brought it.
    AudioDevice output(quint32 id)
    {
        std::optional<AudioDevice> found;
        const auto look = [&] {
            for (const AudioDevice& device : model().outputs()) {
                if (device.id == id)
                    found = device;
            }
            return found.has_value();
        };
        // A fatal assertion can't be used in a function that returns a value, so the failure is
        // recorded and the test goes on with an empty device.
        if (!runUntil(look)) {
            ADD_FAILURE() << "no output " << id;
            return {};
        }
        return *found;
    }
};

} // namespace Lumivane::Testing
