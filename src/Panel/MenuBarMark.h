#pragma once

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <optional>

class QPainter;

namespace Lumivane {

// The application's mark: a round gauge with two concentric arcs, a hub and two hands. One vector
// drawing makes every picture of it: the monochrome form that sits in the panel's tray, the banded
// coloured form shown in the application's own windows, and the symbolic icon the desktop recolours.
namespace MenuBarMark {

enum class Form
{
    // One colour with translucent tracks, for the tray.
    monochrome,
    // Fixed colours, the value arcs showing six horizontal bands.
    banded,
};

// The look of the panel that the tray sits on; the monochrome form is drawn in a contrasting ink.
enum class Tone
{
    light,
    dark,
};

// The monochrome form's natural size.
inline constexpr QSizeF size { 21, 16 };
// The pixel sizes trays ask for.
inline constexpr int traySizes[] = { 16, 22, 24, 32, 48 };

// The drawing's own space (y down): the box it fills and the point every arc turns about.
inline constexpr QRectF designBox { 4.6, 5, 54.8, 42.4 };
inline constexpr QPointF centre { 32, 32 };

// Scale and offset that put the design box in the middle of rect, as large as fits, undistorted.
struct Fit
{
    double scale = 0;
    QPointF offset;

    QTransform transform() const;
};
Fit fit(const QRectF& rect);

// The parts in design space, before stroking.
QPainterPath outerTrack();
QPainterPath innerTrack();
QPainterPath outerValue();
QPainterPath innerValue();
QPainterPath hands();
QRectF hub();

QColor ink(Tone tone);

// Draws the form fitted into rect; the monochrome form in the given colour.
void paint(QPainter& painter, const QRectF& rect, Form form, const QColor& ink = Qt::black);
// A transparent picture of the given pixel size with the form drawn in it.
QImage image(QSize pixels, Form form, const QColor& ink = Qt::black);
// The monochrome form at its natural size, for a screen of the given pixel ratio.
QImage templateImage(const QColor& ink = Qt::black, qreal devicePixelRatio = 1);
QImage bandedImage(QSizeF points, qreal devicePixelRatio = 1);
// The form at every tray size, smallest first.
QList<QImage> trayImages(Form form, Tone tone);
// The tray's icon made of those pictures; needs the GUI application.
QIcon trayIcon(Form form, Tone tone);
// The monochrome form in `ink` inside a rim of `rim`, so that it stands out on a light and on a dark
// tray alike.
QImage outlinedImage(QSize pixels, const QColor& ink, const QColor& rim);
// The tray's icon at every tray size: the monochrome form in `ink`, inside a rim when one is given.
QIcon trayIcon(const QColor& ink, const std::optional<QColor>& rim);

// The symbolic icon: the monochrome form as filled outlines only, since desktops recolour fills.
QByteArray symbolicSvg();

} // namespace MenuBarMark

} // namespace Lumivane
