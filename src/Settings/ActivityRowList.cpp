/*
 * Keeps a window of a day's entries, [m_first, m_end), in the model and works out where an entry
 * sits by arithmetic, from the heights and a running count of detail lines. The view sets the
 * heights, then asks for a window with show(), or with showSoon() to have it built over several
 * timer turns. Both go through setShown(), the one place that moves the window and announces its
 * row changes. m_shownTop and m_shownBottom remember the span already covered, and a bottom below
 * the top marks that span as stale.
 */
#include "ActivityRowList.h"

#include "ActivityRow.h"

#include <algorithm>

namespace Lumivane {

ActivityRowList::ActivityRowList(
    QList<ActivityEntry> entries, QLocale locale, QTimeZone zone, QObject* parent)
    : QAbstractListModel(parent)
    , m_entries(std::move(entries))
    , m_locale(std::move(locale))
    , m_zone(std::move(zone))
    , m_soon(new QTimer(this))
{
    m_soon->setSingleShot(true);
    // Zero and single-shot: a step runs when control is back in the event loop, and the handler
    // restarts the timer while steps remain, so each step gets a turn of its own.
    m_soon->setInterval(0);
    connect(m_soon, &QTimer::timeout, this, [this] {
        // There is nothing to grow toward here, so hold() empties the model and the timer stays
        // stopped.
        if (m_rowHeight <= 0 || m_soonBottom < m_soonTop || m_entries.isEmpty()) {
            hold(m_soonTop, m_soonBottom);
            return;
        }
        // What is held is worked out again once it is all there.
        m_shownBottom = m_shownTop - 1;
        // The rows on screen first, then the screen's worth either side.
        if (!m_soonOnScreenHeld) {
            m_soonOnScreenHeld = growToward(entryAt(m_soonTop), entryAt(m_soonBottom) + 1);
            m_soon->start();
            return;
        }
        const qreal screen = m_soonBottom - m_soonTop;
        // Once both sides are in, hold() finds these same rows in place and just records the span,
        // so that later scrolling within it costs nothing.
        if (growToward(entryAt(m_soonTop - screen), entryAt(m_soonBottom + screen) + 1))
            hold(m_soonTop, m_soonBottom);
        else
            m_soon->start();
    });
    // A running count with one extra slot at the end: details on entries 0 and 2 of three give 0,
    // 1, 1, 2. top() can then be asked about the position after the last entry too.
    m_detailsBefore.reserve(m_entries.size() + 1);
    qsizetype details = 0;
    m_detailsBefore.push_back(0);
    for (const ActivityEntry& entry : m_entries)
        m_detailsBefore.push_back(details += entry.detail ? 1 : 0);
}

int ActivityRowList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_end - m_first);
}

QVariant ActivityRowList::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Model rows count from the window's start, not the day's: with m_first at 40, row 2 is entry
    // 42.
    const qsizetype at = m_first + index.row();
    const ActivityEntry& entry = m_entries.at(at);
    switch (role) {
    case SymbolRole:
        return ActivityRow::symbol(entry.kind);
    case HeadlineRole:
        return ActivityRow::headline(entry);
    case DetailRole:
        return entry.detail.value_or(QString());
    case WhenRole:
        return ActivityRow::when(entry, m_locale, m_zone);
    case TopRole:
        return top(at);
    case FirstRole:
        return at == 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> ActivityRowList::roleNames() const
{
    return {
        { SymbolRole, "symbol" },
        { HeadlineRole, "headline" },
        { DetailRole, "detail" },
        { WhenRole, "when" },
        { TopRole, "rowTop" },
        { FirstRole, "first" },
    };
}

void ActivityRowList::setRowHeight(qreal height)
{
    if (m_rowHeight == height)
        return;
    m_rowHeight = height;
    relayout();
}

void ActivityRowList::setDetailHeight(qreal height)
{
    if (m_detailHeight == height)
        return;
    m_detailHeight = height;
    relayout();
}

void ActivityRowList::setRuleHeight(qreal height)
{
    if (m_ruleHeight == height)
        return;
    m_ruleHeight = height;
    relayout();
}

void ActivityRowList::relayout()
{
    // What is held is worked out again at the next show().
    m_shownBottom = m_shownTop - 1;
    // New heights move the rows but leave their texts alone, so TopRole is the one role announced.
    if (m_end > m_first)
        Q_EMIT dataChanged(index(0), index(int(m_end - m_first) - 1), { TopRole });
    // This is the class's own signal, which notifies the height properties; it hides the base
    // model's signal of the same name.
    Q_EMIT layoutChanged();
}

qreal ActivityRowList::totalHeight() const
{
    if (m_entries.isEmpty())
        return 0;
    // top() counts a rule after each entry, but none is drawn after the last. Three entries of
    // height 20 with rules of 2 and one detail of 10 give 76 - 2 = 74.
    return top(m_entries.size()) - m_ruleHeight;
}

qreal ActivityRowList::top(qsizetype entry) const
{
    return qreal(entry) * (m_rowHeight + m_ruleHeight) + qreal(m_detailsBefore.at(entry)) * m_detailHeight;
}

qsizetype ActivityRowList::entryAt(qreal y) const
{
    // The first entry whose end lies below y.
    qsizetype low = 0;
    qsizetype high = m_entries.size();
    // Tops never decrease, so halving works. With rows of 20 and rules of 2, y = 21 is still entry
    // 0 and y = 22 is entry 1.
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (top(middle + 1) <= y)
            low = middle + 1;
        else
            high = middle;
    }
    // A y past the end gives the last entry, and an empty day gives 0.
    return std::min(low, std::max<qsizetype>(m_entries.size() - 1, 0));
}

void ActivityRowList::show(qreal top, qreal bottom)
{
    // A pending turn would otherwise pull the window back to the older goal.
    m_soon->stop();
    hold(top, bottom);
}

void ActivityRowList::showSoon(qreal top, qreal bottom)
{
    m_soonTop = top;
    m_soonBottom = bottom;
    m_soonOnScreenHeld = false;
    m_soon->start();
}

void ActivityRowList::hold(qreal top, qreal bottom)
{
    if (m_entries.isEmpty() || bottom < top || m_rowHeight <= 0) {
        m_shownBottom = m_shownTop - 1;
        setShown(0, 0);
        return;
    }
    // Scrolling within what is held changes nothing.
    const qreal screen = bottom - top;
    // A view of 100 to 200 holds 0 to 300. Moving to 180 to 280 returns here; 210 to 310 reaches
    // outside and makes the span 110 to 410.
    if (m_shownBottom >= m_shownTop && top >= m_shownTop && bottom <= m_shownBottom)
        return;
    m_shownTop = top - screen;
    m_shownBottom = bottom + screen;
    setShown(entryAt(m_shownTop), entryAt(m_shownBottom) + 1);
}

bool ActivityRowList::growToward(qsizetype first, qsizetype end)
{
    // Nothing held is of use, so the window starts again with the goal's first rows.
    if (m_end <= first || m_first >= end || m_first >= m_end) {
        setShown(first, std::min(end, first + rowsPerStep));
        return m_end == end;
    }
    // Rows held outside the goal go at once; that costs little.
    qsizetype newFirst = std::max(m_first, first);
    qsizetype newEnd = std::min(m_end, end);
    // Rows below use up the step first and those above get what is left. From [10, 14) toward [4,
    // 18), one turn adds 4 below and 2 above, giving [8, 18); the next gives [4, 18).
    const qsizetype below = std::min(end - newEnd, rowsPerStep);
    newEnd += below;
    newFirst -= std::min(newFirst - first, rowsPerStep - below);
    setShown(newFirst, newEnd);
    return m_first == first && m_end == end;
}

void ActivityRowList::setShown(qsizetype first, qsizetype end)
{
    if (first >= end || end <= m_first || first >= m_end) {
        // Nothing in common: start afresh.
        if (m_end > m_first) {
            beginRemoveRows({}, 0, int(m_end - m_first) - 1);
            m_first = m_end = 0;
            endRemoveRows();
        }
        if (first < end) {
            beginInsertRows({}, 0, int(end - first) - 1);
            m_first = first;
            m_end = end;
            endInsertRows();
        }
        return;
    }
    // Grow or shrink at either end, so that the rows still shown keep their items.
    if (first < m_first) {
        beginInsertRows({}, 0, int(m_first - first) - 1);
        m_first = first;
        endInsertRows();
    } else if (first > m_first) {
        beginRemoveRows({}, 0, int(first - m_first) - 1);
        m_first = first;
        endRemoveRows();
    }
    if (end > m_end) {
        beginInsertRows({}, int(m_end - m_first), int(end - m_first) - 1);
        m_end = end;
        endInsertRows();
    } else if (end < m_end) {
        beginRemoveRows({}, int(end - m_first), int(m_end - m_first) - 1);
        m_end = end;
        endRemoveRows();
    }
}

} // namespace Lumivane
