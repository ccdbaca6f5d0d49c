#pragma once

namespace Lumivane {

// The commands the panel's rows and the tray icon's menu run; the application maps each to its action.
enum class MenuCommand
{
    openAbout,
    openSettings,
    checkDisplaysAgain,
    toggleDarkMode,
    openWelcome,
    openLog,
    reportProblem,
    openWebsite,
    quit,
    openUpdates,
    openDisplays,
    openPresets,
    openSound,
    // The notice that asks for the keyboard grant: the Settings window at its keys pane.
    openKeysSettings,
    // The notice on failed saves: the support folder in the file manager.
    revealSupportFolder,
};

} // namespace Lumivane
