#pragma once

#include "AppModel/SettingsPane.h"
#include "Panel/MenuCommand.h"

#include <QList>
#include <QString>
#include <optional>

namespace Lumivane {

// What a menu action or an application-menu item does.
struct AppCommand
{
    enum class Does
    {
        openSettings,
        openWelcome,
        recheckDisplays,
        reportProblem,
        openWebsite,
        toggleDarkMode,
        // The support folder in the file manager.
        revealSupportFolder,
        quit,
    };

    Does does = Does::openSettings;
    // For openSettings: the pane, or none to leave the window's pane as it is.
    std::optional<SettingsPane> pane;

    friend bool operator==(const AppCommand&, const AppCommand&) = default;
};

// The actions the menu panel offers.
enum class MenuAction
{
    openAbout,
    openSettings,
    openLog,
    openWelcome,
    openUpdates,
    reportProblem,
    openDisplays,
    openWebsite,
    openPresets,
    openSound,
    quit,
};

AppCommand commandFor(MenuAction action);

// One item of the application's menu: a title, its shortcut in portable text ("Ctrl+,"; empty for
// none), a divider before it, and what it does.
struct AppMenuItem
{
    QString title;
    QString shortcut;
    bool dividerBefore = false;
    AppCommand command;

    friend bool operator==(const AppMenuItem&, const AppMenuItem&) = default;
};

QList<AppMenuItem> applicationMenu(const QString& productName);

// What a command of the panel's rows or the tray icon's menu does.
AppCommand commandFor(MenuCommand command);
// The command's shortcut in portable text ("Ctrl+,"); empty for none.
QString shortcutFor(MenuCommand command);

} // namespace Lumivane
