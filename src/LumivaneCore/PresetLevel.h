#pragma once

#include <QString>
#include <array>

namespace Lumivane {

// The three levels a preset or a queued write holds.
enum class PresetLevel
{
    brightness,
    contrast,
    volume,
};

inline constexpr std::array allPresetLevels { PresetLevel::brightness, PresetLevel::contrast,
    PresetLevel::volume };

// The text form: the case name, "brightness", "contrast" or "volume".
QString toString(PresetLevel level);

// Keys one display's level in queues of pending writes: the display key, "|" and the level's name.
QString levelKey(const QString& displayKey, PresetLevel level);

} // namespace Lumivane
