#include "ActivityDay.h"

#include <algorithm>
#include <vector>

namespace Lumivane {

namespace {

// The locale's long date format without its year, with the month's short name: Qt has no format made
// from fields, so the fields are taken out of the locale's own pattern.
QString weekdayMonthDayFormat(const QLocale& locale)
{
    struct Piece
    {
        QString text;
        bool field;
    };
    QList<Piece> pieces;
    const QString pattern = locale.dateFormat(QLocale::LongFormat);
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            // A quoted literal, kept with its quotes; '' is a quote.
            qsizetype end = i + 1;
            while (end < pattern.size() && pattern.at(end) != u'\'')
                ++end;
            const QString literal = pattern.mid(i, end + 1 - i);
            if (!pieces.isEmpty() && !pieces.last().field)
                pieces.last().text += literal;
            else
                pieces.append({ literal, false });
            i = end + 1;
        } else if (c == u'd' || c == u'M' || c == u'y') {
            qsizetype end = i;
            while (end < pattern.size() && pattern.at(end) == c)
                ++end;
            pieces.append({ pattern.mid(i, end - i), true });
            i = end;
        } else {
            if (!pieces.isEmpty() && !pieces.last().field)
                pieces.last().text += c;
            else
                pieces.append({ QString(c), false });
            ++i;
        }
    }

    // The year goes with the literal that joins it to the rest.
    const auto year = std::find_if(pieces.begin(), pieces.end(),
        [](const Piece& piece) { return piece.field && piece.text.startsWith(u'y'); });
    if (year != pieces.end()) {
        const qsizetype at = year - pieces.begin();
        const bool last = at + 1 == pieces.size() || (at + 2 == pieces.size() && !pieces.at(at + 1).field);
        if (last) {
            // "…, yyyy" or "… yyyy 'г'.": the year and the literals on either side.
            pieces.resize(at);
            if (!pieces.isEmpty() && !pieces.last().field)
                pieces.removeLast();
        } else {
            // "yyyy年M月…": the year and the literal after it.
            pieces.remove(at, pieces.at(at + 1).field ? 1 : 2);
        }
    }

    QString format;
    bool weekday = false;
    for (const Piece& piece : std::as_const(pieces)) {
        if (piece.field && piece.text == QLatin1String("MMMM"))
            format += QStringLiteral("MMM");
        else
            format += piece.text;
        weekday = weekday || (piece.field && piece.text == QLatin1String("dddd"));
    }
    if (!weekday)
        format.prepend(QStringLiteral("dddd "));
    return format.trimmed();
}

} // namespace

QList<ActivityDay> ActivityDay::group(
    QList<ActivityEntry> entries, const QDateTime& now, const QTimeZone& zone, const QLocale& locale)
{
    // Newest first, so that each day's entries and the days come out in order. The log gives them in
    // that order already; the times are taken once, as comparing dates converts them each time.
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        order.emplace_back(entries.at(i).started.toMSecsSinceEpoch(), i);
    const auto newerFirst = [](const auto& a, const auto& b) { return a.first > b.first; };
    if (!std::is_sorted(order.begin(), order.end(), newerFirst))
        std::stable_sort(order.begin(), order.end(), newerFirst);

    const QDate today = now.toTimeZone(zone).date();
    QList<ActivityDay> days;
    // The day being filled, as [start, end) in milliseconds; converting one time per day is enough.
    qint64 dayStart = 0;
    qint64 dayEnd = 0;
    for (const auto& [at, index] : order) {
        ActivityEntry& entry = entries[index];
        if (days.isEmpty() || at < dayStart || at >= dayEnd) {
            const QDate date = entry.started.toTimeZone(zone).date();
            dayStart = QDateTime(date, QTime(0, 0), zone).toMSecsSinceEpoch();
            dayEnd = QDateTime(date.addDays(1), QTime(0, 0), zone).toMSecsSinceEpoch();
            if (days.isEmpty() || days.last().date != date)
                days.append({ date, titleOf(date, today, locale), {}, 0 });
        }
        ActivityDay& day = days.last();
        if (entry.detail)
            ++day.details;
        day.entries.append(std::move(entry));
    }
    return days;
}

QString ActivityDay::titleOf(QDate day, QDate today, const QLocale& locale)
{
    if (day == today)
        return QStringLiteral("Today");
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return dateTitle(day, locale);
}

QString ActivityDay::dateTitle(QDate day, const QLocale& locale)
{
    return locale.toString(day, weekdayMonthDayFormat(locale));
}

} // namespace Lumivane
