#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <optional>

namespace Lumivane {

// Lays items out the way words flow in a paragraph: left to right, a new line when the next one would
// pass the width. Items keep their own size; one wider than the line stays alone on it and overflows.
class WordFlowLayout
{
public:
    struct Entry
    {
        int index = 0;
        QSizeF size;
        bool operator==(const Entry&) const = default;
    };
    using Line = QList<Entry>;

    WordFlowLayout(qreal spacing, qreal lineSpacing)
        : m_spacing(spacing)
        , m_lineSpacing(lineSpacing)
    { }

    // The lines for a maximum width; there is always at least one, which may be empty.
    QList<Line> lines(qreal maxWidth, const QList<QSizeF>& sizes) const;
    // The size the flow needs: the proposed width when there is one, else its widest line.
    QSizeF sizeThatFits(std::optional<qreal> proposedWidth, const QList<QSizeF>& sizes) const;
    // Top-left corner of every item, each centred vertically in its line.
    QList<QPointF> places(qreal width, const QList<QSizeF>& sizes) const;

private:
    qreal lineWidth(const Line& line) const;
    static qreal lineHeight(const Line& line);

    qreal m_spacing;
    qreal m_lineSpacing;
};

} // namespace Lumivane
