#pragma once

#include "LumivaneCore/ActivityEntry.h"

#include <QAbstractListModel>
#include <QList>
#include <QLocale>
#include <QTimeZone>
#include <QTimer>
#include <vector>

namespace Lumivane {

// The rows of one day of the Activity Log, laid out top to bottom with a rule between rows, of which
// only those near the visible part are in the model: a day can hold thousands of lines, and a view
// makes an item for each row the model holds. The view sets the heights and reports what it shows.
class ActivityRowList : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(qreal rowHeight READ rowHeight WRITE setRowHeight NOTIFY layoutChanged)
    Q_PROPERTY(qreal detailHeight READ detailHeight WRITE setDetailHeight NOTIFY layoutChanged)
    Q_PROPERTY(qreal ruleHeight READ ruleHeight WRITE setRuleHeight NOTIFY layoutChanged)
    Q_PROPERTY(qreal totalHeight READ totalHeight NOTIFY layoutChanged)
    Q_PROPERTY(int entryCount READ entryCount CONSTANT)

public:
    enum Role
    {
        SymbolRole = Qt::UserRole + 1,
        HeadlineRole,
        DetailRole,
        WhenRole,
        TopRole,
        FirstRole,
    };

    ActivityRowList(QList<ActivityEntry> entries, QLocale locale, QTimeZone zone, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A row without a detail, the detail line's extra, and the rule with its space between two rows.
    qreal rowHeight() const { return m_rowHeight; }
    void setRowHeight(qreal height);
    qreal detailHeight() const { return m_detailHeight; }
    void setDetailHeight(qreal height);
    qreal ruleHeight() const { return m_ruleHeight; }
    void setRuleHeight(qreal height);
    qreal totalHeight() const;
    int entryCount() const { return int(m_entries.size()); }

    // Where entry `entry` starts.
    qreal top(qsizetype entry) const;
    // The entry at `y`, or the nearest one.
    qsizetype entryAt(qreal y) const;
    // Holds the rows that reach into `top` to `bottom`, with a screen's worth either side.
    Q_INVOKABLE void show(qreal top, qreal bottom);
    // show() over the next turns of the event loop, for a view that is laying out its frame: first the
    // rows from `top` to `bottom`, then those a screen's worth either side, at most rowsPerStep rows a
    // turn. A show() before then overtakes it.
    Q_INVOKABLE void showSoon(qreal top, qreal bottom);
    // A view makes an item for each row the model takes in at once; the first rows of a process cost
    // the most.
    static constexpr qsizetype rowsPerStep = 6;
    // A showSoon() has turns to go.
    bool settling() const { return m_soon->isActive(); }
    // The entries the model holds now, as [first, end).
    std::pair<qsizetype, qsizetype> shown() const { return { m_first, m_end }; }

Q_SIGNALS:
    void layoutChanged();

private:
    void hold(qreal top, qreal bottom);
    // One turn of showSoon(): grows what is held toward [first, end) by at most rowsPerStep rows, the
    // rows below first. Whether it is all held.
    bool growToward(qsizetype first, qsizetype end);
    void setShown(qsizetype first, qsizetype end);
    void relayout();

    const QList<ActivityEntry> m_entries;
    const QLocale m_locale;
    const QTimeZone m_zone;
    // How many entries before each one have a detail line; one more than the entries.
    std::vector<qsizetype> m_detailsBefore;
    qreal m_rowHeight = 0;
    qreal m_detailHeight = 0;
    qreal m_ruleHeight = 0;
    qsizetype m_first = 0;
    qsizetype m_end = 0;
    qreal m_shownTop = 0;
    qreal m_shownBottom = -1;
    QTimer* const m_soon;
    qreal m_soonTop = 0;
    qreal m_soonBottom = -1;
    bool m_soonOnScreenHeld = false;
};

} // namespace Lumivane
