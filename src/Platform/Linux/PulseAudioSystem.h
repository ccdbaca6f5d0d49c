#pragma once

#include "AlsaMonitorNames.h"
#include "AudioSystem.h"

#include <chrono>
#include <memory>

namespace Lumivane {

// The sound system through libpulse, which PulseAudio and PipeWire's pulse server both answer.
//
// Output devices are sinks and input devices are sources (a monitor of a sink is not an input); streams
// are sink inputs and source outputs. An HDMI or DisplayPort sink names the monitor it plays to, as the
// sound driver tells it. The connection is made on first use on a thread of its own and made again after
// the server went away, less often the longer no server answers: every attempt, whether a request or a
// subscriber's retry makes it, waits for the same back-off, and one that the server has not made ready
// within `timeout` counts as finding none. Every request waits at most `timeout` for the server.
class PulseAudioSystem final : public AudioSystem
{
public:
    struct Options
    {
        // The server to reach, as libpulse writes it ("unix:/path/native"); empty: the user's own.
        QString server;
        std::chrono::milliseconds timeout = std::chrono::seconds(2);
        // How long to wait before reaching a lost server again; the wait doubles with each attempt that
        // finds no server, up to the limit, and starts over once one answers. While someone subscribes,
        // the server is tried again unasked when the wait is over.
        std::chrono::milliseconds reconnectDelay = std::chrono::seconds(1);
        std::chrono::milliseconds reconnectDelayLimit = std::chrono::minutes(1);
        // Where the sound driver tells which monitor an HDMI or DisplayPort output plays to.
        AlsaMonitorNames::Options alsa;
    };

    PulseAudioSystem();
    explicit PulseAudioSystem(Options options);
    ~PulseAudioSystem() override;

    std::vector<AudioDeviceInfo> devices(bool output) override;
    std::optional<quint32> defaultDevice(bool output) override;
    bool setDefaultDevice(quint32 device, bool output) override;
    // The pulse server keeps no alert device apart from the default output.
    std::optional<quint32> alertDevice() override;
    bool setAlertDevice(quint32 device) override;
    std::vector<AudioStreamInfo> streams(bool output) override;
    bool moveStream(quint32 stream, quint32 device, bool output) override;
    bool setVolume(quint32 device, bool output, double volume) override;
    bool setMuted(quint32 device, bool output, bool muted) override;
    // Calls onChange on the connection's thread; a call from there into this object answers with its
    // failure value at once. Subscribing starts a connection when there is none and waits for nothing.
    std::unique_ptr<AudioSubscription> subscribe(std::function<void(AudioChange)> onChange) override;

private:
    class Connection;
    const AlsaMonitorNames m_monitorNames;
    std::unique_ptr<Connection> m_connection;
};

} // namespace Lumivane
