#pragma once

#include "LumivaneCore/KeyCombo.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Lumivane {

// Whether somebody else already uses a shortcut, in words the user can act on. The application's own keys
// (those its panel and windows answer) come first; then three sources are asked in order and the first
// that claims the combination answers: the desktop's own shortcuts, the settings of the maker's sibling
// applications, and a probe grab of the combination. A source that fails to answer counts as not using it.
namespace ShortcutConflict {

// A desktop shortcut that claims a combination: the desktop's name ("GNOME") and what the shortcut does
// ("Lock screen"), either of which may be empty when it is not known.
struct DesktopUse
{
    QString desktop;
    QString action;
};

struct Sources
{
    std::function<std::optional<DesktopUse>(const KeyCombo&)> desktopUse = {};
    // The name of the sibling application that uses it.
    std::function<std::optional<QString>(const KeyCombo&)> siblingUse = {};
    std::function<bool(const KeyCombo&)> takenByAnotherApp = {};
};

// The text to show, or nothing when the combination is free. A source left empty is not asked; the
// application's own keys are always refused.
std::optional<QString> reason(const KeyCombo& combo, const Sources& sources);

// The maker's sibling applications, each the name of its folder under the user's configuration folder
// and the name shown; none is known today.
QStringList siblingApps();
// The first of `apps` (never this product) whose "settings.json" under configFolder/<app> holds the
// combination; unreadable files and files that are not JSON are passed over.
std::optional<QString> siblingUse(
    const KeyCombo& combo, const QString& configFolder, const QStringList& apps);

// Whether a decoded JSON value holds the combination at any depth, as an object with an integer
// "keyCode" equal to its key and integer "modifiers" whose modifier flags are its own.
bool holds(const QJsonValue& value, const KeyCombo& combo);

} // namespace ShortcutConflict

} // namespace Lumivane
