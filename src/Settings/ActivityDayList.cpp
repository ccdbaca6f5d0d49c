/*
 * Exposes grouped days to a view as a flat model that is empty after each replacement and then
 * grows by a zero-interval timer. setDays builds the row list of every day at once and starts the
 * timer; step then raises m_shown, the count that rowCount reports, until it reaches the size of
 * m_days. m_days and m_rows run in parallel: one index means the same day in both.
 */
#include "ActivityDayList.h"

#include "ActivityRowList.h"

#include <algorithm>

namespace Lumivane {

ActivityDayList::ActivityDayList(QObject* parent)
    : QAbstractListModel(parent)
    , m_stepper(new QTimer(this))
{
    m_stepper->setInterval(0);
    connect(m_stepper, &QTimer::timeout, this, &ActivityDayList::step);
}

int ActivityDayList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown);
}

QVariant ActivityDayList::data(const QModelIndex& index, int role) const
{
    // The check bounds the row by rowCount, and so by m_shown: a day that is stored but not yet
    // taken in gives an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case TitleRole:
        return m_days.at(index.row()).title;
    case RowsRole:
        return QVariant::fromValue<QObject*>(m_rows.at(index.row()).data());
    default:
        return {};
    }
}

QHash<int, QByteArray> ActivityDayList::roleNames() const
{
    return { { TitleRole, "dayTitle" }, { RowsRole, "rows" } };
}

void ActivityDayList::setDays(QList<ActivityDay> days, const QLocale& locale, const QTimeZone& zone)
{
    const QList<QPointer<ActivityRowList>> old = m_rows;
    beginResetModel();
    m_days = std::move(days);
    m_rows.clear();
    for (const ActivityDay& day : std::as_const(m_days)) {
        auto* rows = new ActivityRowList(day.entries, locale, zone, this);
        applyMetrics(*rows);
        m_rows.append(rows);
    }
    // Zeroed before endResetModel, because views ask for the row count as they handle the reset; a
    // count left from the old days could exceed the new list.
    m_shown = 0;
    endResetModel();
    if (!m_days.isEmpty())
        m_stepper->start();
    else
        m_stepper->stop();
    // The views let go of the old rows with the reset; they may still be on the way out.
    for (const QPointer<ActivityRowList>& rows : old) {
        if (rows)
            rows->deleteLater();
    }
}

void ActivityDayList::clear()
{
    if (m_days.isEmpty())
        return;
    setDays({}, QLocale(), QTimeZone());
}

void ActivityDayList::step()
{
    // Returning from this loop leaves the timer running, so the check is made again on a later
    // turn.
    for (qsizetype day = 0; day < m_shown; ++day) {
        if (m_rows.at(day) && m_rows.at(day)->settling())
            return;
    }
    const qsizetype end = std::min(m_shown + daysPerStep, m_days.size());
    if (end > m_shown) {
        // The last row is inclusive: with m_shown at 2 and five days, end is 3 and the rows
        // announced are 2 to 2.
        beginInsertRows({}, int(m_shown), int(end) - 1);
        m_shown = end;
        endInsertRows();
    }
    if (m_shown >= m_days.size())
        m_stepper->stop();
}

ActivityRowList* ActivityDayList::rows(qsizetype day) const
{
    return m_rows.at(day).data();
}

void ActivityDayList::setRowHeight(qreal height)
{
    if (m_rowHeight == height)
        return;
    m_rowHeight = height;
    // Days still waiting get the height too, since step inserts them without touching their
    // metrics.
    for (const QPointer<ActivityRowList>& rows : std::as_const(m_rows))
        applyMetrics(*rows);
    Q_EMIT metricsChanged();
}

void ActivityDayList::setDetailHeight(qreal height)
{
    if (m_detailHeight == height)
        return;
    m_detailHeight = height;
    for (const QPointer<ActivityRowList>& rows : std::as_const(m_rows))
        applyMetrics(*rows);
    Q_EMIT metricsChanged();
}

void ActivityDayList::setRuleHeight(qreal height)
{
    if (m_ruleHeight == height)
        return;
    m_ruleHeight = height;
    for (const QPointer<ActivityRowList>& rows : std::as_const(m_rows))
        applyMetrics(*rows);
    Q_EMIT metricsChanged();
}

void ActivityDayList::applyMetrics(ActivityRowList& rows) const
{
    rows.setRowHeight(m_rowHeight);
    rows.setDetailHeight(m_detailHeight);
    rows.setRuleHeight(m_ruleHeight);
}

} // namespace Lumivane
