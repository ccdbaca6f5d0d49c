#pragma once

#include "MenuCommand.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Lumivane {

class KeyCombo;

// The command rows at the foot of the panel, and the tray icon's menu, as lists of entries that the
// views draw in order.
namespace MenuFooter {

struct Entry
{
    // A divider line between groups; the other fields are empty.
    bool isDivider = false;
    QString title;
    // A line under the title that says how the command stands now.
    QString subtitle;
    QString symbol;
    // Written out at the row's trailing edge when there are no keys.
    QString shortcut;
    // Key caps at the row's trailing edge.
    QStringList keys;
    // The caps as a key sequence in portable text ("Ctrl+,") when the panel itself answers them; empty
    // for none, and for keys that something else answers (the desktop-wide dark-mode shortcut).
    QString sequence;
    MenuCommand command = MenuCommand::openAbout;
    // The panel closes before the command runs. Commands that only act on the model leave it open so
    // that their result shows in place; quitting needs no closing.
    bool closesPanel = false;

    friend bool operator==(const Entry&, const Entry&) = default;
};

// How the footer's commands stand now.
struct Standing
{
    // DisplayCheck's line for the last "Check Displays Again".
    QString checkNote;
    // This desktop's light or dark appearance can be switched from here.
    bool darkModeSwitchable = true;
};

// The panel's footer. The dark-mode row shows its shortcut's caps while the shortcut is switched on.
QList<Entry> entries(
    bool darkModeShortcutOn, const KeyCombo& darkModeShortcut, const Standing& standing = {});

// The dark-mode row's line where the desktop cannot be switched, said also where Settings offers it.
QString darkModeUnavailable();

// The title of the panel's row whose keys are `combo` when the panel answers them itself ("Quit Lumivane"
// for Ctrl+Q); nothing for keys that are not the application's own.
std::optional<QString> ownKeysTitle(const KeyCombo& combo);

// The tray icon's menu: the application's own commands. It writes out no shortcuts: the tray host
// shows it, and keys pressed there do not reach the application.
QList<Entry> trayMenu();

} // namespace MenuFooter

} // namespace Lumivane
