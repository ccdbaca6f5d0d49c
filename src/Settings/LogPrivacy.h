#pragma once

#include "MenuChoice.h"

#include <QList>
#include <QString>

namespace Lumivane {

// The words and menus of the activity log's privacy settings.
namespace LogPrivacy {

// The values the settings file accepts; anything else stands for the nearest of them.
constexpr qint64 minimumKeepDays = 1;
constexpr qint64 maximumKeepDays = 3650;
constexpr qint64 minimumUnlockMinutes = 0;
constexpr qint64 maximumUnlockMinutes = 1440;

// "1 day", "1 week", "1 year", else "<n> days".
QString keepTitle(qint64 days);
// "Lock at once", "1 minute", "1 hour", else "<n> minutes".
QString unlockTitle(qint64 minutes);

qint64 nearestKeepDays(qint64 days);
qint64 nearestUnlockMinutes(qint64 minutes);

// The fixed choices, with the stored value (brought into range) among them in order, so that it can
// always be shown and chosen again.
QList<MenuChoice> keepChoices(qint64 storedDays);
QList<MenuChoice> unlockChoices(qint64 storedMinutes);

} // namespace LogPrivacy

} // namespace Lumivane
