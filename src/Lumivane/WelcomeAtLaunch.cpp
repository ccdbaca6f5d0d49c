/*
 * Settles the launch decision: no request opens only an unseen walkthrough, and a request naming
 * no page leaves the page empty.
 */
#include "WelcomeAtLaunch.h"

namespace Lumivane {

std::optional<WelcomeAtLaunch> WelcomeAtLaunch::decide(
    const std::optional<std::optional<WelcomePage>>& showWelcome, bool hasSeenWelcome)
{
    if (!showWelcome && hasSeenWelcome)
        return std::nullopt;
    return WelcomeAtLaunch { showWelcome.value_or(std::nullopt), !hasSeenWelcome };
}

} // namespace Lumivane
