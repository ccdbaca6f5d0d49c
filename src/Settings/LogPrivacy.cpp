#include "LogPrivacy.h"

#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/LumivaneSettings.h"

#include <algorithm>
#include <vector>

namespace Lumivane {

namespace {

std::vector<qint64> withValue(std::vector<qint64> values, qint64 value)
{
    if (std::ranges::find(values, value) == values.end()) {
        values.push_back(value);
        std::ranges::sort(values);
    }
    return values;
}

} // namespace

QString LogPrivacy::keepTitle(qint64 days)
{
    switch (days) {
    case 1:
        return QStringLiteral("1 day");
    case 7:
        return QStringLiteral("1 week");
    case 365:
        return QStringLiteral("1 year");
    }
    return QString::number(days) + QStringLiteral(" days");
}

QString LogPrivacy::unlockTitle(qint64 minutes)
{
    switch (minutes) {
    case 0:
        return QStringLiteral("Lock at once");
    case 1:
        return QStringLiteral("1 minute");
    case 60:
        return QStringLiteral("1 hour");
    }
    return QString::number(minutes) + QStringLiteral(" minutes");
}

qint64 LogPrivacy::nearestKeepDays(qint64 days)
{
    return std::clamp(days, minimumKeepDays, maximumKeepDays);
}

qint64 LogPrivacy::nearestUnlockMinutes(qint64 minutes)
{
    return std::clamp(minutes, minimumUnlockMinutes, maximumUnlockMinutes);
}

QList<MenuChoice> LogPrivacy::keepChoices(qint64 storedDays)
{
    QList<MenuChoice> choices;
    const auto fixed = ActivityLog::keepChoices;
    for (const qint64 days : withValue({ fixed.begin(), fixed.end() }, nearestKeepDays(storedDays)))
        choices.append({ days, keepTitle(days), QStringLiteral("calendar") });
    return choices;
}

QList<MenuChoice> LogPrivacy::unlockChoices(qint64 storedMinutes)
{
    QList<MenuChoice> choices;
    const auto fixed = LumivaneSettings::displayLogUnlockChoices;
    for (const qint64 minutes :
        withValue({ fixed.begin(), fixed.end() }, nearestUnlockMinutes(storedMinutes)))
        choices.append({ minutes, unlockTitle(minutes),
            minutes == 0 ? QStringLiteral("lock") : QStringLiteral("lock.open") });
    return choices;
}

} // namespace Lumivane
