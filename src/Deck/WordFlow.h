#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace Lumivane {

// Places its children like words in a paragraph, each line's items centred on the line; unlike
// Flow, which aligns them at the top. Children keep their implicit size.
class WordFlow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)

public:
    explicit WordFlow(QQuickItem* parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal lineSpacing);

Q_SIGNALS:
    void spacingChanged();
    void lineSpacingChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void componentComplete() override;

private:
    QList<QQuickItem*> laidOutChildren() const;

    qreal m_spacing = 0;
    qreal m_lineSpacing = 0;
};

} // namespace Lumivane
