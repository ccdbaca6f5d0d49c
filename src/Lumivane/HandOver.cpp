/*
 * Picks the application's URLs out of a command line, and adds the "--open-settings" switch
 * rewritten as a URL after them.
 */
#include "HandOver.h"

#include "LaunchOptions.h"

namespace Lumivane {

QStringList startURLs(const QStringList& arguments)
{
    QStringList urls;
    // Skips the program's own path; an empty list gives no URLs.
    for (const QString& argument : arguments.mid(1)) {
        if (argument.startsWith(QLatin1String("lumivane:"), Qt::CaseInsensitive))
            urls.append(argument);
    }
    return urls;
}

QStringList handOverURLs(const QStringList& arguments)
{
    QStringList urls = startURLs(arguments);
    if (const std::optional<SettingsPane> pane = LaunchOptions::parse(arguments).openSettings)
        urls.append(QStringLiteral("lumivane://settings/") + rawValue(*pane));
    return urls;
}

} // namespace Lumivane
