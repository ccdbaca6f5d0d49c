#pragma once

#include <QQuickPaintedItem>

namespace Lumivane {

// The product's coloured mark in the report window's masthead, painted at the size of its slot.
class ReportMark final : public QQuickPaintedItem
{
    Q_OBJECT

public:
    // Fills `slot` and lives as long as it.
    explicit ReportMark(QQuickItem* slot);

    void paint(QPainter* painter) override;
};

} // namespace Lumivane
