/*
 * Looks for a desktop shortcut that claims a combination by asking two sources in turn and taking
 * the first answer. The desktop's names decide the order; the one-argument use() passes this
 * session's names and the GNOME and KDE lookups to the longer one. sources() bundles that with the
 * sibling applications' check and the caller's probe.
 */
#include "DesktopShortcuts.h"

#include "GnomeGlobalShortcuts.h"
#include "KdeGlobalShortcuts.h"

#include <QStandardPaths>

namespace Lumivane::DesktopShortcuts {

bool kdeFirst(QStringView currentDesktop)
{
    // "ubuntu:GNOME" passes over "ubuntu" and stops at "GNOME"; "KDE:GNOME" gives true.
    for (const QStringView name : currentDesktop.split(u':')) {
        if (name.compare(u"KDE", Qt::CaseInsensitive) == 0)
            return true;
        if (name.compare(u"GNOME", Qt::CaseInsensitive) == 0)
            return false;
    }
    return false;
}

std::optional<ShortcutConflict::DesktopUse> use(
    const KeyCombo& combo, QStringView currentDesktop, const Source& gnome, const Source& kde)
{
    const bool kdeAsksFirst = kdeFirst(currentDesktop);
    for (const Source* source : { kdeAsksFirst ? &kde : &gnome, kdeAsksFirst ? &gnome : &kde }) {
        // Calling an empty std::function throws, so a source left unset is passed over.
        if (!*source)
            continue;
        if (std::optional<ShortcutConflict::DesktopUse> found = (*source)(combo))
            return found;
    }
    return std::nullopt;
}

std::optional<ShortcutConflict::DesktopUse> use(const KeyCombo& combo)
{
    // Each source answers nothing when its desktop's settings are absent or unreadable.
    const Source gnome = [](const KeyCombo& wanted) { return GnomeGlobalShortcuts::use(wanted); };
    const Source kde
        = [](const KeyCombo& wanted) { return KdeGlobalShortcuts::use(wanted, KdeGlobalShortcuts::path()); };
    return use(combo, qEnvironmentVariable("XDG_CURRENT_DESKTOP"), gnome, kde);
}

ShortcutConflict::Sources sources(std::function<bool(const KeyCombo&)> probe)
{
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    ShortcutConflict::Sources result;
    result.desktopUse = [](const KeyCombo& combo) { return use(combo); };
    // The folder and the application list are fixed here, while the desktop's names are read again
    // at each check.
    result.siblingUse = [configFolder, apps = ShortcutConflict::siblingApps()](const KeyCombo& combo) {
        return ShortcutConflict::siblingUse(combo, configFolder, apps);
    };
    result.takenByAnotherApp = std::move(probe);
    return result;
}

} // namespace Lumivane::DesktopShortcuts
