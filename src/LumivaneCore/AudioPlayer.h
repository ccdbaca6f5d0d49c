#pragma once

#include <QHashFunctions>
#include <QString>

namespace Lumivane {

// A program that plays to or records from a sound device.
struct AudioPlayer
{
    qint32 pid = 0;
    // The program's identifier as the sound system reports it; empty when it reports none.
    QString processBundleID;
    // The program's name as the user knows it.
    QString app;

    bool operator==(const AudioPlayer&) const = default;
};

inline size_t qHash(const AudioPlayer& player, size_t seed = 0)
{
    return qHashMulti(seed, player.pid, player.processBundleID, player.app);
}

} // namespace Lumivane
