#pragma once

#include "LumivaneCore/KeyCombo.h"
#include "ShortcutConflict.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace Lumivane {

// The global shortcuts KDE Plasma keeps in the user's "kglobalshortcutsrc": every enabled shortcut with
// the words the desktop shows for it.
namespace KdeGlobalShortcuts {

struct Entry
{
    KeyCombo combo;
    QString action;
};

// The enabled shortcuts of the file's text, in its order; a shortcut that names a key or modifier the
// stored form has no place for is left out.
std::vector<Entry> parse(QStringView text);
// A key sequence as the file writes it ("Meta+Alt+D"); nothing for one that is not a single combination
// of known keys.
std::optional<KeyCombo> combo(QStringView sequence);
// The desktop's use of the combination in the file at `path`; nothing when it has none or the file cannot
// be read.
std::optional<ShortcutConflict::DesktopUse> use(const KeyCombo& combo, const QString& path);
// The user's file: kglobalshortcutsrc in the XDG configuration folder.
QString path();

} // namespace KdeGlobalShortcuts

} // namespace Lumivane
