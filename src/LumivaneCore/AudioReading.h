#pragma once

#include "AudioDevice.h"
#include "AudioPlayer.h"

#include <QList>
#include <QMap>
#include <optional>

namespace Lumivane {

class Platform;

// What the views show of the machine's sound devices, read in one go, so that it can be read away from
// the thread that shows it.
struct AudioReading
{
    QList<AudioDevice> outputs;
    QList<AudioDevice> inputs;
    std::optional<quint32> alertDevice;
    // Some output other than the active one and the alert device plays: only then are the players read.
    bool playsElsewhere = false;
    QMap<quint32, QList<AudioPlayer>> players;

    // Asks the sound system; waits on it.
    static AudioReading read(Platform& platform);

    friend bool operator==(const AudioReading&, const AudioReading&) = default;
};

} // namespace Lumivane
