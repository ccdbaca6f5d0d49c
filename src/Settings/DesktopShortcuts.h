#pragma once

#include "LumivaneCore/KeyCombo.h"
#include "ShortcutConflict.h"

#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

namespace Lumivane {

// Which of the user's desktop's shortcuts claims a combination, asking GNOME's settings and KDE Plasma's
// shortcuts file, the running desktop's first. A desktop that cannot answer counts as not using it.
namespace DesktopShortcuts {

using Source = std::function<std::optional<ShortcutConflict::DesktopUse>(const KeyCombo&)>;

// Whether KDE Plasma is asked before GNOME, by the desktop names of XDG_CURRENT_DESKTOP ("ubuntu:GNOME"):
// the first of the two the list names decides; GNOME first when it names neither.
bool kdeFirst(QStringView currentDesktop);
// The first of the two sources, in the order the desktop gives, that claims the combination.
std::optional<ShortcutConflict::DesktopUse> use(
    const KeyCombo& combo, QStringView currentDesktop, const Source& gnome, const Source& kde);
// The same for this session: GNOME's keybinding settings when installed, KDE's file when it exists.
std::optional<ShortcutConflict::DesktopUse> use(const KeyCombo& combo);

// Every source of the conflict check for the application: this session's desktop, the sibling
// applications' settings under the user's configuration folder, and `probe` for another application's
// grab.
ShortcutConflict::Sources sources(std::function<bool(const KeyCombo&)> probe);

} // namespace DesktopShortcuts

} // namespace Lumivane
