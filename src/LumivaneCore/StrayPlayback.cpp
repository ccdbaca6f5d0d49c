/*
 * Lists programs that play on an output other than the active one. find() collects the processes
 * on the active output, then walks the other outputs and adds each process it has not met yet.
 */
#include "StrayPlayback.h"

#include <QSet>
#include <algorithm>

namespace Lumivane {

QString StrayPlayback::id() const
{
    return QStringLiteral("%1-%2").arg(player.pid).arg(device);
}

QList<StrayPlayback> StrayPlayback::find(const QList<AudioDevice>& outputs,
    const QMap<quint32, QList<AudioPlayer>>& players, std::optional<quint32> alertDevice)
{
    const auto active
        = std::find_if(outputs.begin(), outputs.end(), [](const AudioDevice& d) { return d.isActive; });
    // Without an active output there is nothing to stray from.
    if (active == outputs.end())
        return {};
    // One set serves both rules: it starts with the active output's processes and grows with each
    // stray.
    QSet<qint32> reported;
    for (const AudioPlayer& player : players.value(active->id))
        reported.insert(player.pid);

    QList<StrayPlayback> strays;
    for (const AudioDevice& output : outputs) {
        // Players skipped here are not marked as reported, so another output can still list them.
        if (output.id == active->id || (alertDevice && output.id == *alertDevice))
            continue;
        for (const AudioPlayer& player : players.value(output.id)) {
            // A process on several outputs is listed under the first in the order of `outputs`.
            if (reported.contains(player.pid))
                continue;
            reported.insert(player.pid);
            strays.append(StrayPlayback { player, output.id, output.name });
        }
    }
    return strays;
}

} // namespace Lumivane
