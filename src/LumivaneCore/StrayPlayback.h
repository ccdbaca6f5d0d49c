#pragma once

#include "AudioDevice.h"
#include "AudioPlayer.h"

#include <QList>
#include <QMap>
#include <optional>

namespace Lumivane {

// A program still sounding on an output other than the current one.
struct StrayPlayback
{
    AudioPlayer player;
    // The output it plays on.
    quint32 device = 0;
    QString deviceName;

    // The process and the device, as "812-73".
    QString id() const;

    // The strays among the players of the outputs: every player of an output other than the active one
    // (and the alert device), unless its process also plays on the active output; each process once.
    static QList<StrayPlayback> find(const QList<AudioDevice>& outputs,
        const QMap<quint32, QList<AudioPlayer>>& players, std::optional<quint32> alertDevice);

    bool operator==(const StrayPlayback&) const = default;
};

inline size_t qHash(const StrayPlayback& stray, size_t seed = 0)
{
    return qHashMulti(seed, stray.player, stray.device, stray.deviceName);
}

} // namespace Lumivane
