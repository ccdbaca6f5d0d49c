/*
 * Defers layout to polish(): setters, child changes and width changes only ask for a pass, and
 * updatePolish() then does the work for all of them together. A pass measures the visible
 * children, has WordFlowLayout compute the sizes and places, sets the implicit size, and moves the
 * children last.
 */
#include "WordFlow.h"

#include "WordFlowLayout.h"

namespace Lumivane {

WordFlow::WordFlow(QQuickItem* parent)
    : QQuickItem(parent)
{ }

void WordFlow::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    Q_EMIT spacingChanged();
    polish();
}

void WordFlow::setLineSpacing(qreal lineSpacing)
{
    if (qFuzzyCompare(m_lineSpacing, lineSpacing))
        return;
    m_lineSpacing = lineSpacing;
    Q_EMIT lineSpacingChanged();
    polish();
}

// A hidden child is left out altogether, so it takes neither room nor spacing; the visibleChanged
// connection made in itemChange() starts the pass that brings it back.
QList<QQuickItem*> WordFlow::laidOutChildren() const
{
    QList<QQuickItem*> items;
    for (QQuickItem* child : childItems()) {
        // A Repeater sits among the items it makes; it is not one of them.
        if (child->isVisible() && !child->inherits("QQuickRepeater"))
            items.append(child);
    }
    return items;
}

void WordFlow::updatePolish()
{
    const QList<QQuickItem*> items = laidOutChildren();
    QList<QSizeF> sizes;
    sizes.reserve(items.size());
    for (const QQuickItem* item : items)
        sizes.append(QSizeF(item->implicitWidth(), item->implicitHeight()));

    const WordFlowLayout layout(m_spacing, m_lineSpacing);
    // Must come before the line width is chosen, which falls back on this value while no width has
    // been set.
    setImplicitWidth(layout.sizeThatFits(std::nullopt, sizes).width());
    // The height depends on the width the flow was given; until it has one, it is one line wide.
    const qreal lineWidth = widthValid() ? width() : implicitWidth();
    setImplicitHeight(layout.sizeThatFits(lineWidth, sizes).height());

    const QList<QPointF> places = layout.places(lineWidth, sizes);
    for (int i = 0; i < items.size(); ++i) {
        items[i]->setPosition(places[i]);
        items[i]->setSize(sizes[i]);
    }
}

void WordFlow::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemChildAddedChange) {
        QQuickItem* child = data.item;
        connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Without this, a child moved to another parent would go on asking this flow for passes.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void WordFlow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Only the width changes where lines break. Reacting to the height as well would let the
    // implicit height set in updatePolish() ask for another pass.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void WordFlow::componentComplete()
{
    QQuickItem::componentComplete();
    polish();
}

} // namespace Lumivane
