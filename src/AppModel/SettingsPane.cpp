/*
 * Converts settings panes to and from their text names through a single table, so both directions
 * agree.
 */
#include "SettingsPane.h"

#include <array>
#include <utility>

namespace Lumivane {

namespace {

// A pane added to the enum needs a row here, or rawValue returns a null string for it and
// settingsPane cannot find it.
constexpr std::array panes {
    std::pair { SettingsPane::general, "general" },
    std::pair { SettingsPane::displays, "displays" },
    std::pair { SettingsPane::sound, "sound" },
    std::pair { SettingsPane::keys, "keys" },
    std::pair { SettingsPane::presets, "presets" },
    std::pair { SettingsPane::schedules, "schedules" },
    std::pair { SettingsPane::log, "log" },
    std::pair { SettingsPane::about, "about" },
};

} // namespace

QString rawValue(SettingsPane pane)
{
    for (const auto& [candidate, name] : panes) {
        if (candidate == pane)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<SettingsPane> settingsPane(const QString& rawValue)
{
    for (const auto& [candidate, name] : panes) {
        // Case matters: "sound" matches, "Sound" gives nullopt.
        if (rawValue == QLatin1String(name))
            return candidate;
    }
    return std::nullopt;
}

} // namespace Lumivane
