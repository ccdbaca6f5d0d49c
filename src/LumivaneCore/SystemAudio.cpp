#include "SystemAudio.h"

#include "AppNames.h"
#include "AudioRequests.h"
#include "Platform/AudioSystem.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"

#include <QCollator>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace Lumivane {

namespace {

using namespace std::chrono_literals;

constexpr auto nudgePause = 200ms;
constexpr int nudgeAttempts = 10;

std::optional<AudioDeviceInfo> findDevice(Platform& platform, quint32 device, bool output)
{
    for (const AudioDeviceInfo& info : platform.audio().devices(output)) {
        if (info.id == device)
            return info;
    }
    return std::nullopt;
}

bool isListed(Platform& platform, quint32 device, bool output)
{
    return findDevice(platform, device, output).has_value();
}

// Names compare as people read them: without regard to case, and numbers by their value ("2" before
// "10"). The C locale's collation compares code points only, so it gives way to a real language's.
QCollator nameCollator()
{
    const QLocale locale
        = QLocale().language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale();
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// The processes that record what an output plays. A sound-effects program records its own sink's
// monitor and plays the result to the hardware: that playback is where it belongs, and moving it into
// the sink it records would feed it back into itself.
QSet<qint32> outputRecorders(AudioSystem& audio)
{
    QSet<qint32> recorders;
    for (const AudioStreamInfo& stream : audio.streams(false)) {
        if (stream.recordsOutput && stream.pid > 0)
            recorders.insert(stream.pid);
    }
    return recorders;
}

} // namespace

QList<AudioDevice> SystemAudio::devices(Platform& platform, bool output)
{
    const std::optional<quint32> active = defaultDevice(platform, output);
    const std::vector<AudioDeviceInfo> listed = platform.audio().devices(output);
    QList<AudioDevice> devices;
    for (const AudioDeviceInfo& info : listed) {
        if (!info.hasStreams || info.hidden || info.canBeDefault == false)
            continue;
        const bool isActive = active == info.id;
        // Streaming, combined and virtual devices crowd the list; they show only while in use.
        const bool onlyWhileActive = info.transport == fourCharCode("airp")
            || info.transport == fourCharCode("grup") || info.transport == fourCharCode("virt");
        if (onlyWhileActive && !isActive)
            continue;
        AudioDevice device;
        device.id = info.id;
        device.name = info.name && !info.name->isEmpty() ? *info.name : QStringLiteral("Sound Device");
        device.isOutput = output;
        device.transport = info.transport;
        device.modelUID = info.modelUID.value_or(QString());
        if (info.volume && info.volumeSettable)
            device.volume = info.volume;
        device.muted = info.muted.value_or(false);
        device.canMute = info.muted.has_value() && info.muteSettable;
        device.isActive = isActive;
        device.isAlive = info.alive.value_or(true);
        if (output && info.monitorName)
            device.monitorName = info.monitorName->trimmed();
        devices.append(device);
    }
    const QCollator collator = nameCollator();
    std::stable_sort(devices.begin(), devices.end(), [&](const AudioDevice& a, const AudioDevice& b) {
        const bool aBuiltIn = a.transport == fourCharCode("bltn");
        const bool bBuiltIn = b.transport == fourCharCode("bltn");
        if (aBuiltIn != bBuiltIn)
            return aBuiltIn;
        return collator.compare(a.name, b.name) < 0;
    });
    return devices;
}

std::optional<quint32> SystemAudio::defaultDevice(Platform& platform, bool output)
{
    return platform.audio().defaultDevice(output);
}

std::optional<SystemOutput> SystemAudio::current(Platform& platform)
{
    const QList<AudioDevice> outputs = devices(platform, true);
    const auto active
        = std::find_if(outputs.begin(), outputs.end(), [](const AudioDevice& d) { return d.isActive; });
    if (active == outputs.end())
        return std::nullopt;
    return SystemOutput(*active);
}

QMap<quint32, QList<AudioPlayer>> SystemAudio::players(Platform& platform, bool output)
{
    QMap<quint32, QList<AudioPlayer>> players;
    const qint64 ownProcess = QCoreApplication::applicationPid();
    const QSet<qint32> recorders = output ? outputRecorders(platform.audio()) : QSet<qint32>();
    for (const AudioStreamInfo& stream : platform.audio().streams(output)) {
        if (!stream.running || stream.pid <= 0 || stream.pid == ownProcess || recorders.contains(stream.pid))
            continue;
        const auto app = AppNames::app(platform, stream.pid, stream.applicationID, stream.applicationName);
        if (!app)
            continue;
        const AudioPlayer player { stream.pid, stream.applicationID, *app };
        // A program with two streams on one device is one player there.
        QList<AudioPlayer>& onDevice = players[stream.device];
        if (!onDevice.contains(player))
            onDevice.append(player);
    }
    return players;
}

bool SystemAudio::makeActive(Platform& platform, quint32 device, bool output)
{
    AudioSystem& audio = platform.audio();
    const std::optional<quint32> previous = audio.defaultDevice(output);
    if (!audio.setDefaultDevice(device, output))
        return false;
    if (output) {
        // Alert sounds that followed the default output go on following it.
        const std::optional<quint32> alert = audio.alertDevice();
        if (alert && previous && *alert == *previous) {
            const auto info = findDevice(platform, device, true);
            if (info && info->canBeAlertDevice == true)
                audio.setAlertDevice(device);
        }
    }
    return audio.defaultDevice(output) == device;
}

QCoro::Task<bool> SystemAudio::nudge(
    Platform& platform, std::shared_ptr<AudioRequests> requests, quint32 back, quint32 via)
{
    Platform* const machine = &platform;
    if (via == back)
        co_return false;
    // Each step is a request of its own, in order with the others that wait on the sound system.
    QFuture<bool> listed = requests->run<bool>([machine, back] { return isListed(*machine, back, true); });
    if (!co_await listed)
        co_return false;
    // The sound system moves streams between outputs directly, so the default output never has to
    // leave `back` for the players on `via` to follow it. A move refused here shows in the caller's
    // watch of the player.
    QFuture<bool> moved = requests->run<bool>([machine, back, via] {
        AudioSystem& audio = machine->audio();
        const QSet<qint32> recorders = outputRecorders(audio);
        for (const AudioStreamInfo& stream : audio.streams(true)) {
            if (stream.device == via && !recorders.contains(stream.pid))
                audio.moveStream(stream.id, back, true);
        }
        return true;
    });
    co_await moved;
    co_await platform.clock().sleep(nudgePause);
    enum class Switch
    {
        done,
        gone,
        again,
    };
    for (int attempt = 0; attempt < nudgeAttempts; ++attempt) {
        QFuture<Switch> switched = requests->run<Switch>(
            [machine, back] {
                AudioSystem& audio = machine->audio();
                audio.setDefaultDevice(back, true);
                if (audio.defaultDevice(true) == back)
                    return Switch::done;
                return isListed(*machine, back, true) ? Switch::again : Switch::gone;
            },
            Switch::gone);
        const Switch now = co_await switched;
        if (now != Switch::again)
            co_return now == Switch::done;
        co_await platform.clock().sleep(nudgePause);
    }
    QFuture<bool> last
        = requests->run<bool>([machine, back] { return machine->audio().defaultDevice(true) == back; });
    co_return co_await last;
}

bool SystemAudio::isRunningSomewhere(Platform& platform, quint32 device)
{
    const auto info = findDevice(platform, device, true);
    return info && info->running.value_or(false);
}

std::optional<quint32> SystemAudio::alertDevice(Platform& platform)
{
    return platform.audio().alertDevice();
}

bool SystemAudio::setVolume(Platform& platform, double volume, quint32 device, bool output)
{
    const auto info = findDevice(platform, device, output);
    if (!info || !info->volume || !info->volumeSettable)
        return false;
    // A level the user set above 1 on the system's own controls is kept: a step up never writes it lower.
    const double ceiling = std::max(1.0, *info->volume);
    const double level = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, ceiling);
    const bool written = platform.audio().setVolume(device, output, level);
    if (volume > 0 && info->muted == true)
        setMuted(platform, false, device, output);
    return written;
}

bool SystemAudio::setMuted(Platform& platform, bool muted, quint32 device, bool output)
{
    const auto info = findDevice(platform, device, output);
    if (!info || !info->muted || !info->muteSettable)
        return false;
    return platform.audio().setMuted(device, output, muted);
}

bool SystemAudio::setVolume(Platform& platform, double volume)
{
    const std::optional<quint32> output = defaultDevice(platform, true);
    return output && setVolume(platform, volume, *output, true);
}

bool SystemAudio::setMuted(Platform& platform, bool muted)
{
    const std::optional<quint32> output = defaultDevice(platform, true);
    return output && setMuted(platform, muted, *output, true);
}

} // namespace Lumivane
