#pragma once

#include "AppModel/SettingsPane.h"
#include "Deck/MenuKeysStyle.h"
#include "LumivaneCore/WelcomePage.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace Lumivane {

// The command-line switches the launch reads. A switch matches an argument equal to it, case included;
// its value is the argument after the first such one, when there is one and it is not empty.
struct LaunchOptions
{
    bool reviewHardware = false;
    std::optional<QString> settingsScroll;
    // "--login-item": set the login item on (off with "--off"), say how it went, quit.
    std::optional<bool> loginItem;
    std::optional<MenuKeysStyle::Style> menuKeys;
    // "--appearance": dark for "dark", light for any other value.
    std::optional<bool> darkAppearance;
    bool resetGamma = false;
    // "--open-settings", on its pane (general when the value names none).
    std::optional<SettingsPane> openSettings;
    std::optional<QString> reportText;
    bool report = false;
    // "--preview-update-window": its stage ("found" unless a value not starting "--" is given).
    std::optional<QString> previewUpdateWindow;
    std::optional<QString> previewNotes;
    bool menuInputOpen = false;
    bool openMenu = false;
    bool reportSent = false;
    bool reportEmailed = false;
    bool reportFailed = false;
    std::optional<QString> previewUpdateAvailable;
    // "--show-welcome": shown whatever was seen, at the named page (the first when none).
    std::optional<std::optional<WelcomePage>> showWelcome;

    // `arguments` as the process has them, the program first.
    static LaunchOptions parse(const QStringList& arguments);
    // The value of a switch.
    static std::optional<QString> value(const QStringList& arguments, const QString& name);

    friend bool operator==(const LaunchOptions&, const LaunchOptions&) = default;
};

} // namespace Lumivane
