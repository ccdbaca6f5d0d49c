#pragma once

#include <QString>
#include <optional>

namespace Lumivane {

// The panes of the Settings window, in rail order.
enum class SettingsPane
{
    general,
    displays,
    sound,
    keys,
    presets,
    schedules,
    log,
    about,
};

QString rawValue(SettingsPane pane);
// The pane whose raw value is exactly the text.
std::optional<SettingsPane> settingsPane(const QString& rawValue);

} // namespace Lumivane
