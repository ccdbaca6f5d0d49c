#pragma once

#include "LumivaneCore/ActivityEntry.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace Lumivane {

// The entries of one calendar day in the Activity Log, newest first, under the day's title.
struct ActivityDay
{
    QDate date;
    QString title;
    QList<ActivityEntry> entries;
    // How many of the entries have a detail line.
    qsizetype details = 0;

    // The entries by the day `started` falls on in `zone`, newest day first.
    static QList<ActivityDay> group(
        QList<ActivityEntry> entries, const QDateTime& now, const QTimeZone& zone, const QLocale& locale);
    // "Today", "Yesterday", else the date with the weekday and the month's short name.
    static QString titleOf(QDate day, QDate today, const QLocale& locale);
    // The weekday, the month's short name and the day's number, in the locale's order, as "Monday, Jan 6".
    static QString dateTitle(QDate day, const QLocale& locale);
};

} // namespace Lumivane
