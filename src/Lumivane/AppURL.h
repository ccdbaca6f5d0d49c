#pragma once

#include "AppModel/SettingsPane.h"
#include "LumivaneCore/WelcomePage.h"

#include <QString>
#include <optional>

namespace Lumivane {

// What a "lumivane:" URL asks for.
struct AppURL
{
    enum class Opens
    {
        // Settings, on `pane` (general when none).
        settings,
        // The walkthrough, at `page` (the first when none).
        welcome,
    };

    Opens opens = Opens::settings;
    std::optional<SettingsPane> pane;
    std::optional<WelcomePage> page;
    // For the "url-opened" event: the host as written, and the path as looked up.
    QString host;
    QString path;

    // Nothing for a URL of another scheme, or none. Scheme and host are compared without case; the path
    // is the URL's first path segment, decoded, lower-cased, with spaces made dashes, and then looked up
    // in the host's aliases. A host that is neither "settings" nor "welcome" opens Settings as it is.
    static std::optional<AppURL> parse(const QString& url);

    friend bool operator==(const AppURL&, const AppURL&) = default;
};

} // namespace Lumivane
