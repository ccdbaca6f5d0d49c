#pragma once

#include "Decoded.h"

#include <QJsonObject>
#include <QJsonValue>
#include <cstdint>
#include <optional>

namespace Lumivane {

// One display's part of a preset. An absent field leaves that level alone when the preset is applied.
struct PresetValues
{
    std::optional<double> brightness;
    std::optional<double> contrast;
    // The monitor's speaker volume.
    std::optional<double> volume;
    std::optional<bool> muted;
    // The input-source code to switch to.
    std::optional<std::uint16_t> inputSource;

    bool isEmpty() const { return !brightness && !contrast && !volume && !muted && !inputSource; }

    // JSON: the set fields only, under their own names; absent or null members read as absent.
    QJsonObject toJson() const;
    static Decoded<PresetValues> fromJson(const QJsonValue& value);

    friend bool operator==(const PresetValues&, const PresetValues&) = default;
};

} // namespace Lumivane
