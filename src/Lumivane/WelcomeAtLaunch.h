#pragma once

#include "AppModel/SettingsPane.h"
#include "LumivaneCore/WelcomePage.h"

#include <optional>

namespace Lumivane {

// Whether the welcome walkthrough opens by itself at launch, where, and whether that marks it seen.
struct WelcomeAtLaunch
{
    // None: the first page.
    std::optional<WelcomePage> page;
    bool markSeen = false;

    friend bool operator==(const WelcomeAtLaunch&, const WelcomeAtLaunch&) = default;

    // `showWelcome` is what "--show-welcome" asked for, when given. It shows the walkthrough whatever
    // was seen; without it, only a walkthrough never seen opens. Either way the first showing marks it
    // seen.
    static std::optional<WelcomeAtLaunch> decide(
        const std::optional<std::optional<WelcomePage>>& showWelcome, bool hasSeenWelcome);
};

} // namespace Lumivane
