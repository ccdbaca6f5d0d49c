#include "MonitorSpeakers.h"

#include <algorithm>

namespace Lumivane {

namespace {

std::optional<QString> key(const QString& name)
{
    const QString trimmed = name.trimmed().toLower();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

std::optional<QString> speakersName(const AudioDevice& device)
{
    if (!device.isOutput)
        return std::nullopt;
    // A digital video link carries the sound to the monitor's speakers at full scale: the level the
    // sound system puts on the stream only scales it on the way, the speakers' own is set on the monitor.
    if (!device.monitorName.trimmed().isEmpty())
        return key(device.monitorName);
    if (device.volume)
        return std::nullopt;
    return key(device.name);
}

std::optional<qsizetype> matchSpeakers(const AudioDevice& device, const QList<QStringList>& displays)
{
    const std::optional<QString> name = speakersName(device);
    if (!name)
        return std::nullopt;
    std::optional<qsizetype> found;
    for (qsizetype i = 0; i < displays.size(); ++i) {
        const bool named = std::ranges::any_of(
            displays[i], [&](const QString& displayName) { return key(displayName) == name; });
        if (!named)
            continue;
        if (found)
            return std::nullopt;
        found = i;
    }
    return found;
}

} // namespace Lumivane
