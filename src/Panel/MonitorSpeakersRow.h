#pragma once

#include "SoundSlider.h"

#include <QObject>
#include <QString>
#include <optional>

namespace Lumivane {

// What the row of a monitor's speakers that no sound device stands for shows: a heading and a volume
// slider that always mutes and unmutes.
struct MonitorSpeakersRow
{
    Q_GADGET
    Q_PROPERTY(QString heading MEMBER heading)
    Q_PROPERTY(Lumivane::SoundSlider slider MEMBER slider)

public:
    QString heading;
    SoundSlider slider;

    // The monitor is named by its screen's name when the desktop gives one, else by its own name.
    static MonitorSpeakersRow make(const std::optional<QString>& screenName, const QString& identityName,
        const std::optional<double>& volume, bool muted);

    friend bool operator==(const MonitorSpeakersRow&, const MonitorSpeakersRow&) = default;
};

} // namespace Lumivane
