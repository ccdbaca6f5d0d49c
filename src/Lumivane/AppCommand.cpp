/*
 * Turns what the user picks in the panel, the tray icon's menu or the application menu into
 * AppCommand values, which say what to do and, for Settings, on which pane. Nothing is carried out
 * here; AppDelegate::run() acts on the result. The functions keep no state, so the same input
 * gives the same answer. Panel commands with a matching menu action go through that action's
 * mapping, so the two agree.
 */
#include "AppCommand.h"

namespace Lumivane {

AppCommand commandFor(MenuAction action)
{
    using Does = AppCommand::Does;
    // There is no default label, so a compiler that checks enum switches can point out a new
    // action left unmapped.
    switch (action) {
    // Updates have no pane of their own here: both actions land on the about pane.
    case MenuAction::openAbout:
    case MenuAction::openUpdates:
        return { Does::openSettings, SettingsPane::about };
    case MenuAction::openSettings:
        return { Does::openSettings, std::nullopt };
    case MenuAction::openLog:
        return { Does::openSettings, SettingsPane::log };
    case MenuAction::openWelcome:
        return { Does::openWelcome, std::nullopt };
    case MenuAction::reportProblem:
        return { Does::reportProblem, std::nullopt };
    case MenuAction::openDisplays:
        return { Does::openSettings, SettingsPane::displays };
    case MenuAction::openWebsite:
        return { Does::openWebsite, std::nullopt };
    case MenuAction::openPresets:
        return { Does::openSettings, SettingsPane::presets };
    case MenuAction::openSound:
        return { Does::openSettings, SettingsPane::sound };
    case MenuAction::quit:
        return { Does::quit, std::nullopt };
    }
    // Reached only by a value outside the named actions. The empty braces take the struct's
    // defaults, openSettings without a pane, which equals the answer for MenuAction::openSettings.
    return {};
}

// The list order is the menu order. The name goes into the first and last titles: "Foo" gives
// "About Foo" and "Foo Website". The shortcuts are spelled out again in shortcutFor(), so a change
// to one belongs in both.
QList<AppMenuItem> applicationMenu(const QString& productName)
{
    using Does = AppCommand::Does;
    return {
        { QStringLiteral("About ") + productName, {}, false, { Does::openSettings, SettingsPane::about } },
        { QStringLiteral("Settings\u2026"), QStringLiteral("Ctrl+,"), false,
            { Does::openSettings, std::nullopt } },
        { QStringLiteral("Check Displays Again"), QStringLiteral("Ctrl+R"), false,
            { Does::recheckDisplays, std::nullopt } },
        { QStringLiteral("Welcome & Permissions\u2026"), {}, true, { Does::openWelcome, std::nullopt } },
        { QStringLiteral("Activity Log"), QStringLiteral("Ctrl+L"), false,
            { Does::openSettings, SettingsPane::log } },
        { QStringLiteral("Report a Problem\u2026"), {}, false, { Does::reportProblem, std::nullopt } },
        { productName + QStringLiteral(" Website"), {}, false, { Does::openWebsite, std::nullopt } },
    };
}

AppCommand commandFor(MenuCommand command)
{
    using Does = AppCommand::Does;
    switch (command) {
    case MenuCommand::openAbout:
        return commandFor(MenuAction::openAbout);
    case MenuCommand::openSettings:
        return commandFor(MenuAction::openSettings);
    // Commands answered directly, like this one, have no MenuAction to pass on to.
    case MenuCommand::checkDisplaysAgain:
        return { Does::recheckDisplays, std::nullopt };
    case MenuCommand::toggleDarkMode:
        return { Does::toggleDarkMode, std::nullopt };
    case MenuCommand::openWelcome:
        return commandFor(MenuAction::openWelcome);
    case MenuCommand::openLog:
        return commandFor(MenuAction::openLog);
    case MenuCommand::reportProblem:
        return commandFor(MenuAction::reportProblem);
    case MenuCommand::openWebsite:
        return commandFor(MenuAction::openWebsite);
    case MenuCommand::quit:
        return commandFor(MenuAction::quit);
    case MenuCommand::openUpdates:
        return commandFor(MenuAction::openUpdates);
    case MenuCommand::openDisplays:
        return commandFor(MenuAction::openDisplays);
    case MenuCommand::openPresets:
        return commandFor(MenuAction::openPresets);
    case MenuCommand::openSound:
        return commandFor(MenuAction::openSound);
    case MenuCommand::openKeysSettings:
        return { Does::openSettings, SettingsPane::keys };
    case MenuCommand::revealSupportFolder:
        return { Does::revealSupportFolder, std::nullopt };
    }
    return {};
}

QString shortcutFor(MenuCommand command)
{
    switch (command) {
    case MenuCommand::openSettings:
        return QStringLiteral("Ctrl+,");
    case MenuCommand::checkDisplaysAgain:
        return QStringLiteral("Ctrl+R");
    case MenuCommand::openLog:
        return QStringLiteral("Ctrl+L");
    case MenuCommand::quit:
        return QStringLiteral("Ctrl+Q");
    // No shortcut: the empty string is the agreed sign for none, so a new command gets here until
    // it has a case above.
    default:
        return {};
    }
}

} // namespace Lumivane
