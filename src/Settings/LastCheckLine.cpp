/*
 * Words the time of the last update check, telling today and yesterday apart by calendar date and
 * not by hours passed.
 */
#include "LastCheckLine.h"

#include "LumivaneCore/Build.h"

#include <QTimeZone>

namespace Lumivane {

QString lastCheckLine(const std::optional<QDateTime>& last, const QDateTime& now, const QLocale& locale)
{
    if (!last)
        return QStringLiteral("Never checked");
    const QTimeZone zone = now.timeZone();
    const QDateTime local = last->toTimeZone(zone);
    const QString time = locale.toString(local.time(), Build::hourMinuteFormat(locale));
    if (local.date() == now.date())
        return QStringLiteral("Last check: Today, ") + time;
    // A check at 23:59 already reads as yesterday two minutes later, at 00:01.
    if (local.date() == now.date().addDays(-1))
        return QStringLiteral("Last check: Yesterday, ") + time;
    return QStringLiteral("Last check: ") + Build::when(last, locale, zone);
}

} // namespace Lumivane
