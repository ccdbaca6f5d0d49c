#pragma once

#include "LumivaneUI/SettingsPane.h"

#include <QString>
#include <optional>

namespace Lumivane {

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
