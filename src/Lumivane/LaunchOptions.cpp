/*
 * Reads the launch switches out of the argument list into one plain struct. Each switch is looked
 * up on its own over the whole list, so their order does not matter and unknown arguments are
 * ignored. A missing switch leaves its field at the default.
 */
#include "LaunchOptions.h"

namespace Lumivane {

std::optional<QString> LaunchOptions::value(const QStringList& arguments, const QString& name)
{
    // Only the first match counts: if nothing usable follows it, a later repeat is not tried. The
    // value may itself look like a switch.
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size() || arguments.at(at + 1).isEmpty())
        return std::nullopt;
    return arguments.at(at + 1);
}

LaunchOptions LaunchOptions::parse(const QStringList& arguments)
{
    const auto has = [&](const char* name) { return arguments.contains(QLatin1String(name)); };
    const auto valueOf = [&](const char* name) { return value(arguments, QString::fromLatin1(name)); };

    LaunchOptions options;
    options.reviewHardware = has("--review-hardware");
    options.settingsScroll = valueOf("--settings-scroll");
    // "--off" has no effect without "--login-item", and may stand anywhere in the list.
    if (has("--login-item"))
        options.loginItem = !has("--off");
    if (const auto style = valueOf("--menu-keys"))
        options.menuKeys = MenuKeysStyle::fromRaw(*style);
    if (const auto appearance = valueOf("--appearance"))
        options.darkAppearance = *appearance == QLatin1String("dark");
    options.resetGamma = has("--reset-gamma");
    if (has("--open-settings"))
        options.openSettings
            = settingsPane(valueOf("--open-settings").value_or(QString())).value_or(SettingsPane::general);
    options.reportText = valueOf("--report-text");
    options.report = has("--report");
    // In "--preview-update-window --report" the second argument is a switch of its own, so the
    // stage stays "found" and the report is still asked for.
    if (has("--preview-update-window")) {
        const auto stage = valueOf("--preview-update-window");
        options.previewUpdateWindow
            = stage && !stage->startsWith(QLatin1String("--")) ? *stage : QStringLiteral("found");
    }
    options.previewNotes = valueOf("--preview-notes");
    options.menuInputOpen = has("--menu-input-open");
    options.openMenu = has("--open-menu");
    options.reportSent = has("--report-sent");
    options.reportEmailed = has("--report-emailed");
    options.reportFailed = has("--report-failed");
    options.previewUpdateAvailable = valueOf("--preview-update-available");
    if (has("--show-welcome")) {
        // The argument after it, even an empty one, names the page.
        const qsizetype at = arguments.indexOf(QLatin1String("--show-welcome"));
        // The outer optional is set in either case and says that the switch was given; the inner
        // one is empty when no argument follows or when welcomePage() yields no page for it.
        options.showWelcome = at + 1 < arguments.size() ? welcomePage(arguments.at(at + 1)) : std::nullopt;
    }
    return options;
}

} // namespace Lumivane
