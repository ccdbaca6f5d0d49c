#pragma once

#include "Decoded.h"
#include "PresetValues.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <map>
#include <optional>
#include <vector>

namespace Lumivane {

// A named set of levels that the user applies in one step: per display, and optionally the volume of
// the default sound output.
struct Preset
{
    QUuid id;
    QString name;
    // A symbol image name, normally one of symbols(); the views map it to an icon.
    QString symbol;
    // Keyed by display key.
    std::map<QString, PresetValues> values;
    // 0 to 1; absent when the preset leaves the sound output alone.
    std::optional<double> systemVolume;
    // True for the presets made on first run.
    std::optional<bool> starter;
    QDateTime createdAt;

    // Sets nothing: no system volume and no display entry that sets anything.
    bool isEmpty() const;

    // Whether the levels now in force are the preset's, within 0.015. Mute state and input are not
    // compared; an empty preset never matches.
    bool matches(
        const std::map<QString, PresetValues>& levels, std::optional<double> currentSystemVolume) const;

    // "Day", "Evening" and "Night", setting only the brightness of every given display.
    static std::vector<Preset> starters(const QStringList& displayKeys, const QDateTime& now);

    // The symbols offered for a preset, in order, and the name shown for each.
    static const QStringList& symbols();
    static const std::map<QString, QString>& symbolNames();

    // JSON: "id", "name", "symbol", "values" and "createdAt" required; "systemVolume" and "starter"
    // written only when set.
    QJsonObject toJson() const;
    static Decoded<Preset> fromJson(const QJsonValue& value);

    friend bool operator==(const Preset&, const Preset&) = default;
};

} // namespace Lumivane
