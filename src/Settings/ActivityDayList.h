#pragma once

#include "ActivityDay.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QTimer>

namespace Lumivane {

class ActivityRowList;

// The day cards of the Activity Log, newest first, each with its rows. The model takes in new days one at
// a time, newest first, one step per turn of the event loop after the replacement itself: a view makes a
// card for each day at once, and a month of cards made in one go would hold up the frames. While a card
// shown is still making its first rows, no day is taken in: the two would share a turn.
class ActivityDayList : public QAbstractListModel
{
    Q_OBJECT
    // The heights every day's rows are laid out with (see ActivityRowList), set by the view before the
    // days arrive, so that each card has its height as soon as it is made.
    Q_PROPERTY(qreal rowHeight READ rowHeight WRITE setRowHeight NOTIFY metricsChanged)
    Q_PROPERTY(qreal detailHeight READ detailHeight WRITE setDetailHeight NOTIFY metricsChanged)
    Q_PROPERTY(qreal ruleHeight READ ruleHeight WRITE setRuleHeight NOTIFY metricsChanged)

public:
    enum Role
    {
        TitleRole = Qt::UserRole + 1,
        RowsRole,
    };

    explicit ActivityDayList(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // How many days the model takes in at each step.
    static constexpr qsizetype daysPerStep = 1;

    // Replaces every day; the rows show times in `zone` as the locale writes them. The model holds none of
    // them until the next turn.
    void setDays(QList<ActivityDay> days, const QLocale& locale, const QTimeZone& zone);
    void clear();

    // Every day, also those the model has not taken in yet.
    const QList<ActivityDay>& days() const { return m_days; }
    ActivityRowList* rows(qsizetype day) const;

    qreal rowHeight() const { return m_rowHeight; }
    void setRowHeight(qreal height);
    qreal detailHeight() const { return m_detailHeight; }
    void setDetailHeight(qreal height);
    qreal ruleHeight() const { return m_ruleHeight; }
    void setRuleHeight(qreal height);

Q_SIGNALS:
    void metricsChanged();

private:
    void applyMetrics(ActivityRowList& rows) const;
    // Takes in the next days.
    void step();

    qreal m_rowHeight = 0;
    qreal m_detailHeight = 0;
    qreal m_ruleHeight = 0;
    QList<ActivityDay> m_days;
    QList<QPointer<ActivityRowList>> m_rows;
    // The days in the model, the first of m_days.
    qsizetype m_shown = 0;
    QTimer* const m_stepper;
};

} // namespace Lumivane
