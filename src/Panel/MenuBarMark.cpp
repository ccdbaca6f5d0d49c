/*
 * Draws the mark, two arc gauges around a hub with two hands, as images, icons and an SVG. The
 * shape functions give paths in one design space; fit maps that space onto a target rectangle, and
 * the painting helpers lay the parts down in a fixed order, later ones over earlier ones. paint
 * serves a caller's painter and image wraps it for a new picture; outlinedImage does its own
 * set-up, to put a rim beneath the mark. The SVG uses the same paths and widths, with strokes
 * turned into filled outlines.
 */
#include "MenuBarMark.h"

#include "Deck/HexColor.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>
#include <QPixmap>
#include <QTransform>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>

namespace Lumivane::MenuBarMark {

namespace {

// With half of arcWidth on each side, the outer stroke covers radii 22.2 to 26.6 and the inner one
// 15.4 to 19.8, which leaves a gap of 2.4 between them. A change to a radius or to the width moves
// these edges.
constexpr double outerRadius = 24.4;
constexpr double innerRadius = 17.6;
// Angles in degrees from the positive x axis towards positive y (clockwise on screen).
constexpr double trackStart = -200;
constexpr double trackEnd = 20;
// Of the track's 220 degrees the outer value covers 164, about 75 percent, and the inner one 54.5,
// about 25 percent. The hands use the same two angles, so they turn with the values.
constexpr double outerValueEnd = -36;
constexpr double innerValueEnd = -145.5;
constexpr double arcWidth = 4.4;
constexpr double handLength = 7.6;
constexpr double handWidth = 2.6;
constexpr double ringWidth = 2.08;
constexpr double trackOpacity = 0.34;

// Six bands from the top; the span between 6.2 and 43.3 is cut in six, and the outer two reach the box.
constexpr std::array<const char*, 6> bandColours { "#44C443", "#FEC213", "#FA8B10", "#EF3A37", "#A247BA",
    "#008BEE" };
constexpr double bandsTop = 6.2;
constexpr double bandsBottom = 43.3;
constexpr const char* trackColour = "#3A3E44";
constexpr const char* hubColour = "#E9EBE6";
constexpr const char* handColour = "#0A0C0B";

QColor fixed(const char* hex)
{
    return *hexColor(QString::fromLatin1(hex));
}

QPainterPath arc(double radius, double from, double to)
{
    const QRectF bounds(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt turns positive angles counter-clockwise on screen.
    QPainterPath path;
    // Both angles are negated: the track from -200 to 20 becomes a start at 200 and a sweep of
    // -220, over the top and open at the bottom. Without arcMoveTo, arcTo would first draw a line
    // from the path's origin.
    path.arcMoveTo(bounds, -from);
    path.arcTo(bounds, -from, -(to - from));
    return path;
}

QPointF handEnd(double angle)
{
    const double radians = qDegreesToRadians(angle);
    // Screen y grows downwards, so the angle needs no sign change here, unlike in arc: -36 degrees
    // gives about (6.15, -4.47), up and to the right.
    return centre + QPointF(handLength * std::cos(radians), handLength * std::sin(radians));
}

QPen roundPen(const QColor& colour, double width)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QPainterPath outline(const QPainterPath& path, double width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setMiterLimit(10);
    return stroker.createStroke(path);
}

QPainterPath valuesOutline()
{
    QPainterPath clip = outline(outerValue(), arcWidth);
    clip.addPath(outline(innerValue(), arcWidth));
    // Stroke outlines can overlap themselves; the path's default odd-even rule would leave holes
    // there.
    clip.setFillRule(Qt::WindingFill);
    return clip;
}

QPainterPath ringOutline()
{
    QPainterPath ring;
    // Moving the ellipse in by half the ring's width puts the stroke's outer edge on the hub's
    // edge: radius 9.96 plus 1.04 is 11.
    ring.addEllipse(hub().adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));
    return outline(ring, ringWidth);
}

void paintMonochrome(QPainter& painter, const QColor& ink)
{
    QColor track = ink;
    track.setAlphaF(ink.alphaF() * trackOpacity);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(roundPen(track, arcWidth));
    painter.drawPath(outerTrack());
    painter.drawPath(innerTrack());
    painter.setPen(roundPen(ink, arcWidth));
    painter.drawPath(outerValue());
    painter.drawPath(innerValue());
    painter.setPen(roundPen(ink, ringWidth));
    painter.drawEllipse(hub().adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));
    painter.setPen(roundPen(ink, handWidth));
    painter.drawPath(hands());
}

// A rim around every part of the monochrome form, `width` wide on each side in design space.
void paintRim(QPainter& painter, const QColor& rim, double width)
{
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so twice the rim's width is added to get one width on each
    // side. The value arcs need no rim of their own, as they lie on the tracks.
    painter.setPen(roundPen(rim, arcWidth + 2 * width));
    painter.drawPath(outerTrack());
    painter.drawPath(innerTrack());
    painter.setPen(roundPen(rim, ringWidth + 2 * width));
    painter.drawEllipse(hub().adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));
    painter.setPen(roundPen(rim, handWidth + 2 * width));
    painter.drawPath(hands());
}

void paintBanded(QPainter& painter)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(roundPen(fixed(trackColour), arcWidth));
    painter.drawPath(outerTrack());
    painter.drawPath(innerTrack());

    // save and restore confine the clip to the bands; the hub drawn afterwards would otherwise be
    // cut away.
    painter.save();
    painter.setClipPath(valuesOutline(), Qt::IntersectClip);
    painter.setPen(Qt::NoPen);
    // (43.3 - 6.2) / 6 is about 6.18, so the second band runs from about 12.38 to 18.57.
    const double step = (bandsBottom - bandsTop) / double(bandColours.size());
    for (std::size_t band = 0; band < bandColours.size(); ++band) {
        const double top = band == 0 ? designBox.top() : bandsTop + double(band) * step;
        const double bottom
            = band + 1 == bandColours.size() ? designBox.bottom() : bandsTop + double(band + 1) * step;
        painter.fillRect(
            QRectF(designBox.left(), top, designBox.width(), bottom - top), fixed(bandColours[band]));
    }
    painter.restore();

    painter.setPen(Qt::NoPen);
    painter.setBrush(fixed(hubColour));
    painter.drawEllipse(hub());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(roundPen(fixed(handColour), handWidth));
    painter.drawPath(hands());
}

QString number(double value)
{
    return QString::number(value, 'f', 3);
}

// Path data in SVG's syntax; Qt and SVG both fill with the non-zero rule here.
QString pathData(const QPainterPath& path)
{
    QStringList commands;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        switch (element.type) {
        case QPainterPath::MoveToElement:
            // A new move starts another contour, so the one before it is closed first; the last
            // one is closed after the loop.
            if (!commands.isEmpty())
                commands << QStringLiteral("Z");
            commands << QStringLiteral("M") + number(element.x) + u' ' + number(element.y);
            break;
        case QPainterPath::LineToElement:
            commands << QStringLiteral("L") + number(element.x) + u' ' + number(element.y);
            break;
        case QPainterPath::CurveToElement: {
            // Qt stores a curve as three elements, two control points and the end point, with the
            // curve type on the first; the two read ahead here are skipped below.
            const QPainterPath::Element second = path.elementAt(i + 1);
            const QPainterPath::Element third = path.elementAt(i + 2);
            commands << QStringLiteral("C") + number(element.x) + u' ' + number(element.y) + u' '
                    + number(second.x) + u' ' + number(second.y) + u' ' + number(third.x) + u' '
                    + number(third.y);
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    if (!commands.isEmpty())
        commands << QStringLiteral("Z");
    return commands.join(u' ');
}

} // namespace

QTransform Fit::transform() const
{
    return QTransform::fromTranslate(offset.x(), offset.y()).scale(scale, scale);
}

Fit fit(const QRectF& rect)
{
    // The smaller ratio keeps the whole box inside rect without distortion; the offset then
    // centres it, so spare room is split evenly between the two sides.
    const double scale = std::min(rect.width() / designBox.width(), rect.height() / designBox.height());
    const QPointF middle = designBox.center();
    return { scale, QPointF(rect.center().x() - middle.x() * scale, rect.center().y() - middle.y() * scale) };
}

QPainterPath outerTrack()
{
    return arc(outerRadius, trackStart, trackEnd);
}

QPainterPath innerTrack()
{
    return arc(innerRadius, trackStart, trackEnd);
}

QPainterPath outerValue()
{
    return arc(outerRadius, trackStart, outerValueEnd);
}

QPainterPath innerValue()
{
    return arc(innerRadius, trackStart, innerValueEnd);
}

QPainterPath hands()
{
    QPainterPath path;
    path.moveTo(centre);
    path.lineTo(handEnd(outerValueEnd));
    path.moveTo(centre);
    path.lineTo(handEnd(innerValueEnd));
    return path;
}

QRectF hub()
{
    return { 21, 21, 22, 22 };
}

QColor ink(Tone tone)
{
    return tone == Tone::dark ? QColor(Qt::white) : QColor(Qt::black);
}

void paint(QPainter& painter, const QRectF& rect, Form form, const QColor& ink)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Combined with the painter's present transform rather than replacing it, so a caller's own
    // scaling or offset stays in force.
    painter.setTransform(fit(rect).transform(), true);
    if (form == Form::monochrome)
        paintMonochrome(painter, ink);
    else
        paintBanded(painter);
    painter.restore();
}

QImage image(QSize pixels, Form form, const QColor& ink)
{
    if (pixels.isEmpty())
        return {};
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(pixels)), form, ink);
    return picture;
}

namespace {

QImage atRatio(QSizeF points, qreal devicePixelRatio, Form form, const QColor& ink)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    // 22 points at a ratio of 1.5 become 33 pixels. The ratio is set only after painting, since a
    // painter on an image that carries one would scale by it as well.
    QImage picture = image((points * ratio).toSize(), form, ink);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

} // namespace

QImage templateImage(const QColor& ink, qreal devicePixelRatio)
{
    return atRatio(size, devicePixelRatio, Form::monochrome, ink);
}

QImage bandedImage(QSizeF points, qreal devicePixelRatio)
{
    // Black is only a filler, as the banded form ignores the ink.
    return atRatio(points, devicePixelRatio, Form::banded, Qt::black);
}

QList<QImage> trayImages(Form form, Tone tone)
{
    QList<QImage> pictures;
    for (const int side : traySizes)
        pictures.append(image(QSize(side, side), form, ink(tone)));
    return pictures;
}

QIcon trayIcon(Form form, Tone tone)
{
    QIcon icon;
    // Each size is drawn for itself rather than scaled from another, which keeps small pictures
    // sharp. QPixmap needs a QGuiApplication to exist; the functions that return a QImage don't
    // use it.
    for (const QImage& picture : trayImages(form, tone))
        icon.addPixmap(QPixmap::fromImage(picture));
    return icon;
}

QImage outlinedImage(QSize pixels, const QColor& ink, const QColor& rim)
{
    if (pixels.isEmpty())
        return {};
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const Fit fitted = fit(QRectF(QPointF(0, 0), QSizeF(pixels)));
    painter.setTransform(fitted.transform());
    // One pixel at the sizes trays use, growing with larger pictures.
    const double rimPixels = std::max(1.0, std::min(pixels.width(), pixels.height()) / 24.0);
    // The rim is worked out in pixels but painted in design space, hence the division; a 48-pixel
    // picture gets a rim of 2 pixels. It goes beneath the mark and shows through the translucent
    // tracks.
    paintRim(painter, rim, rimPixels / fitted.scale);
    paintMonochrome(painter, ink);
    return picture;
}

QIcon trayIcon(const QColor& ink, const std::optional<QColor>& rim)
{
    QIcon icon;
    for (const int side : traySizes) {
        const QSize pixels(side, side);
        icon.addPixmap(QPixmap::fromImage(
            rim ? outlinedImage(pixels, ink, *rim) : image(pixels, Form::monochrome, ink)));
    }
    return icon;
}

QByteArray symbolicSvg()
{
    // In design space; the view box is the design box made square about its centre.
    const double side = designBox.width();
    const QPointF middle = designBox.center();
    // The width serves for both sides, so the design box must be no taller than it is wide to fit.
    const QString viewBox = number(middle.x() - side / 2) + u' ' + number(middle.y() - side / 2) + u' '
        + number(side) + u' ' + number(side);
    // Each part is the text colour of the scheme's stylesheet, which KDE's icon loader replaces with the
    // desktop's; GTK and GNOME Shell give every fill their own colour, keeping its opacity.
    const auto part = [&](const QPainterPath& outline, double opacity) {
        QString element = QStringLiteral("  <path class=\"ColorScheme-Text\" fill=\"currentColor\"");
        if (opacity < 1)
            element += QStringLiteral(" fill-opacity=\"") + QString::number(opacity) + u'"';
        return element + QStringLiteral(" d=\"") + pathData(outline) + QStringLiteral("\"/>\n");
    };
    QString svg
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"")
        + viewBox + QStringLiteral("\">\n");
    svg += QStringLiteral("  <style type=\"text/css\" id=\"current-color-scheme\">"
                          ".ColorScheme-Text { color:#232629; }</style>\n");
    // Later elements cover earlier ones, so the tracks come before the values, as in
    // paintMonochrome. Every part is a filled outline because the colour is set through the fill
    // alone.
    svg += part(outline(outerTrack(), arcWidth), trackOpacity);
    svg += part(outline(innerTrack(), arcWidth), trackOpacity);
    svg += part(valuesOutline(), 1);
    svg += part(ringOutline(), 1);
    svg += part(outline(hands(), handWidth), 1);
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

} // namespace Lumivane::MenuBarMark
