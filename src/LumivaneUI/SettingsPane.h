#pragma once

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

} // namespace Lumivane
