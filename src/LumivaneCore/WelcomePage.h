#pragma once

#include <QString>
#include <optional>

namespace Lumivane {

// The pages of the welcome walkthrough.
enum class WelcomePage
{
    welcome,
    permission,
    tryIt,
    done,
};

QString rawValue(WelcomePage page);
// The page whose raw value is exactly the text.
std::optional<WelcomePage> welcomePage(const QString& rawValue);

} // namespace Lumivane
