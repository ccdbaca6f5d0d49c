#pragma once

#include <QString>
#include <optional>

namespace Lumivane {

// The panes of the Settings window; each one's raw value is its name.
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

// The pages of the welcome walkthrough.
enum class WelcomePage
{
    welcome,
    permission,
    tryIt,
    done,
};

QString rawValue(WelcomePage page);
std::optional<WelcomePage> welcomePage(const QString& rawValue);

} // namespace Lumivane
