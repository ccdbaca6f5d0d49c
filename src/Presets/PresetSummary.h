#pragma once

#include "LumivaneCore/Preset.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace Lumivane {

class AppModel;

// What a preset sets, in a few plain lines: one per display it sets, then one for the sound output.
// The presets pane lists them under each preset, and the panel's preset buttons show them as help.
namespace PresetSummary {

// The fraction as a whole percentage, rounded half away from zero and not clamped: 0.285 is "28%",
// 1.5 is "150%". A value that is not a number reads "0%"; one beyond the 64-bit range stops at its limit.
QString percent(double fraction);

// The lines for the preset, display lines ordered by name (code point by code point after canonical
// composition), the output line last; never empty. `displayName` names a display key.
QStringList lines(const Preset& preset, const std::function<QString(const QString& key)>& displayName);
// The same, with the names the model knows. Main thread only.
QStringList lines(const Preset& preset, const AppModel& model);

// The lines joined with line breaks, as help text.
QString helpText(const Preset& preset, const AppModel& model);

} // namespace PresetSummary

} // namespace Lumivane
