#pragma once

#include "Decoded.h"
#include "DisplayEngine/InputCommand.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace Lumivane {

// The settings of one display, kept by display key in the application's settings. Levels are
// fractions from 0 to 1.
//
// The first ten members are strict when read (a bad value makes the whole settings file unreadable),
// the last seven tolerant (a bad value falls back alone).
struct DisplaySettings
{
    // Last levels set or read.
    std::optional<double> brightness;
    std::optional<double> contrast;
    std::optional<double> volume;
    std::optional<bool> muted;
    // The volume to give back when unmuting.
    std::optional<double> volumeBeforeMute;
    // The display may be dimmed through its gamma tables when it takes no brightness command.
    bool allowSoftwareDimming = false;
    // Left out of the brightness keys and of syncing.
    bool excluded = false;
    // Kept through load and save; nothing reads them.
    std::optional<std::uint16_t> brightnessMaxOverride;
    std::optional<qint64> replyDelayMilliseconds;
    // The name as last seen, shown while the display is not connected.
    std::optional<QString> name;

    // The input-switching command; absent means the one chosen by the display's maker.
    std::optional<InputCommand> inputCommand;
    bool showInputInMenu = false;
    // The input codes the monitor listed when its capabilities were last read.
    std::optional<std::vector<std::uint16_t>> listedInputs;
    // The user's own offset added to the room-light level.
    std::optional<double> roomLightOffset;
    bool extraBrightnessOn = false;
    double extraBrightness = 0.5;
    // The levels saved on the way out had not all reached the display: the next launch writes them
    // rather than taking the display's readings.
    bool levelsToPutBack = false;

    // JSON: one member per field; absent optionals are left out.
    QJsonObject toJson() const;
    static Decoded<DisplaySettings> fromJson(const QJsonValue& value);

    friend bool operator==(const DisplaySettings&, const DisplaySettings&) = default;
};

} // namespace Lumivane
