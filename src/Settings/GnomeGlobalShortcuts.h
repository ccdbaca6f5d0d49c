#pragma once

#include "LumivaneCore/KeyCombo.h"
#include "ShortcutConflict.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace Lumivane {

// The global shortcuts GNOME keeps in its keybinding settings (window manager, shell, compositor, media
// keys and the user's own custom shortcuts), read through GSettings: every enabled shortcut with the words
// its setting is described by. A keybinding settings schema that is not installed is passed over.
namespace GnomeGlobalShortcuts {

struct Entry
{
    KeyCombo combo;
    QString action;
};

// An accelerator as the settings write it ("<Super><Alt>d", "<Primary><Shift>Escape"); nothing for one
// that names a modifier or key the stored form has no place for.
std::optional<KeyCombo> combo(QStringView accelerator);
// Whether any of the keybinding schemas is installed.
bool isInstalled();
// The enabled shortcuts of the installed schemas, in schema and key order.
std::vector<Entry> entries();
// The desktop's use of the combination; nothing when it has none or no schema is installed.
std::optional<ShortcutConflict::DesktopUse> use(const KeyCombo& combo);

} // namespace GnomeGlobalShortcuts

} // namespace Lumivane
