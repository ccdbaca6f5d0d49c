#pragma once

#include "ActivityDay.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

namespace Lumivane {

class ActivityRowList;

// The day cards of the Activity Log, newest first, each with its rows.
class ActivityDayList : public QAbstractListModel
{
    Q_OBJECT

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

    // Replaces every day; the rows show times in `zone` as the locale writes them.
    void setDays(QList<ActivityDay> days, const QLocale& locale, const QTimeZone& zone);
    void clear();

    const QList<ActivityDay>& days() const { return m_days; }
    ActivityRowList* rows(qsizetype day) const;

private:
    QList<ActivityDay> m_days;
    QList<QPointer<ActivityRowList>> m_rows;
};

} // namespace Lumivane
