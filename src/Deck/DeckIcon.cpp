/*
 * Draws a named SVG symbol in a single colour. The setters store the value, signal and schedule a
 * repaint; paint() then looks the name up in the registry, renders the image to an off-screen
 * layer, recolours it there and copies it to the item. The file is parsed again on each paint.
 */
#include "DeckIcon.h"

#include "IconRegistry.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

namespace Lumivane {

DeckIcon::DeckIcon(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setImplicitSize(16, 16);
    setAntialiasing(true);
}

void DeckIcon::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    // This signal also notifies the known property, which is worked out from the name.
    Q_EMIT nameChanged();
    update();
}

void DeckIcon::setColor(const QColor& color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

bool DeckIcon::isKnown() const
{
    return !IconRegistry::path(m_name).isEmpty();
}

void DeckIcon::paint(QPainter* painter)
{
    const QString file = IconRegistry::path(m_name);
    if (file.isEmpty() || width() <= 0 || height() <= 0)
        return;
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return;

    // The images are drawn in black; the colour goes on through their coverage.
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The layer has device pixels: a 16 by 16 item at a ratio of 1.5 gets 24 by 24. Setting the
    // ratio on the image lets the drawing below stay in item coordinates.
    QImage image((QSizeF(width(), height()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels, and leftovers would show up as coverage when the colour
    // goes on.
    image.fill(Qt::transparent);
    {
        // The inner block ends this painter before the image is drawn from.
        QPainter layer(&image);
        layer.setRenderHint(QPainter::Antialiasing);
        // The symbol keeps its proportions and is centred: a 24 by 12 drawing in a 16 by 16 item
        // becomes 16 by 8, placed 4 down.
        const QSizeF size
            = QSizeF(renderer.defaultSize()).scaled(QSizeF(width(), height()), Qt::KeepAspectRatio);
        renderer.render(
            &layer, QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size));
        // SourceIn keeps the fill only where the symbol has already left alpha, so soft edges stay
        // soft. It has to be set after the render and before the fill.
        layer.setCompositionMode(QPainter::CompositionMode_SourceIn);
        layer.fillRect(QRectF(0, 0, width(), height()), m_color);
    }
    painter->drawImage(QRectF(0, 0, width(), height()), image);
}

} // namespace Lumivane
