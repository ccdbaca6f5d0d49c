/*
 * Paints the banded mark over a slot item and follows the slot's size.
 */
#include "MarkSlotItem.h"

#include "MenuBarMark.h"

#include <QPainter>

namespace Lumivane {

MarkSlotItem::MarkSlotItem(QQuickItem* slot)
    : QQuickPaintedItem(slot)
{
    setAntialiasing(true);
    // The signals below report later changes only, so the slot's present size is taken first.
    setSize(slot->size());
    connect(slot, &QQuickItem::widthChanged, this, [this, slot] { setWidth(slot->width()); });
    connect(slot, &QQuickItem::heightChanged, this, [this, slot] { setHeight(slot->height()); });
}

void MarkSlotItem::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    MenuBarMark::paint(*painter, boundingRect(), MenuBarMark::Form::banded);
}

} // namespace Lumivane
