#pragma once

#include <QQuickPaintedItem>

namespace Lumivane {

// The product's coloured mark, painted at the size of a slot item in a window's masthead. An Image of the
// mark would keep its texture past the window.
class MarkSlotItem final : public QQuickPaintedItem
{
    Q_OBJECT

public:
    // Fills `slot` and lives as long as it.
    explicit MarkSlotItem(QQuickItem* slot);

    void paint(QPainter* painter) override;
};

} // namespace Lumivane
