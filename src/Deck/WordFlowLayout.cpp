/*
 * Breaks sizes into lines once, in lines(), and derives both the total size and the places from
 * that result, so the two agree for the same width. Entries carry their index, which lets places()
 * answer in the order of the input.
 */
#include "WordFlowLayout.h"

#include <algorithm>
#include <limits>

namespace Lumivane {

QList<WordFlowLayout::Line> WordFlowLayout::lines(qreal maxWidth, const QList<QSizeF>& sizes) const
{
    QList<Line> result(1);
    qreal x = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        const QSizeF size = sizes[i];
        // The first item on a line never wraps, however wide. With a width of 100 and spacing of
        // 5, items of 40 and 50 end at 95 and share a line; the next starts at 100 and wraps.
        if (x > 0 && x + size.width() > maxWidth) {
            result.append(Line {});
            x = 0;
        }
        result.last().append({ i, size });
        x += size.width() + m_spacing;
    }
    return result;
}

QSizeF WordFlowLayout::sizeThatFits(std::optional<qreal> proposedWidth, const QList<QSizeF>& sizes) const
{
    // Without a proposed width nothing passes infinity, so all items stay on one line.
    const QList<Line> all = lines(proposedWidth.value_or(std::numeric_limits<qreal>::infinity()), sizes);
    // Gaps lie between lines only; lines() returns at least one, so this starts at 0 or more.
    qreal height = m_lineSpacing * qreal(all.size() - 1);
    qreal widest = 0;
    for (const Line& line : all) {
        height += lineHeight(line);
        widest = std::max(widest, lineWidth(line));
    }
    return { proposedWidth.value_or(widest), height };
}

QList<QPointF> WordFlowLayout::places(qreal width, const QList<QSizeF>& sizes) const
{
    QList<QPointF> result(sizes.size());
    qreal y = 0;
    for (const Line& line : lines(width, sizes)) {
        const qreal height = lineHeight(line);
        qreal x = 0;
        for (const Entry& entry : line) {
            result[entry.index] = QPointF(x, y + (height - entry.size.height()) / 2);
            x += entry.size.width() + m_spacing;
        }
        y += height + m_lineSpacing;
    }
    return result;
}

qreal WordFlowLayout::lineWidth(const Line& line) const
{
    if (line.isEmpty())
        return 0;
    qreal width = m_spacing * qreal(line.size() - 1);
    for (const Entry& entry : line)
        width += entry.size.width();
    return width;
}

qreal WordFlowLayout::lineHeight(const Line& line)
{
    qreal height = 0;
    for (const Entry& entry : line)
        height = std::max(height, entry.size.height());
    return height;
}

} // namespace Lumivane
