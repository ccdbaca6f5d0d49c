/*
 * Checks the mark from its geometry up to the icon file. The first tests pin the fit and the path
 * end points in design space, and the next ones probe painted pictures by mapping design points
 * through the same fit. The SVG is then compared with the painted picture, and the packaged icon
 * with the SVG. A change to the shape therefore has to reach the icon file as well before the
 * tests pass.
 */
#include "Panel/MenuBarMark.h"

#include "LumivaneCore/Branding.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace Lumivane;
using MenuBarMark::Form;
using MenuBarMark::Tone;

namespace {

// Pixel of a design-space point in a picture of the given size.
QColor at(const QImage& image, QPointF design)
{
    // This repeats the fit for the picture's size, so one design point can be probed at different
    // sizes. The cast picks the pixel that contains the point; the point has to fall inside the
    // picture, as no bounds are checked.
    const QPointF pixel = MenuBarMark::fit(QRectF(QPointF(), QSizeF(image.size()))).transform().map(design);
    return image.pixelColor(int(pixel.x()), int(pixel.y()));
}

// The y axis points down, so negative angles go up from the right: -90 is the top, -180 the left,
// and -200 lies 20 degrees below the left.
QPointF onArc(double radius, double degrees)
{
    const double radians = qDegreesToRadians(degrees);
    return MenuBarMark::centre + QPointF(radius * std::cos(radians), radius * std::sin(radians));
}

bool hasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() > 0)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(MenuBarMarkTest, Fit)
{
    const MenuBarMark::Fit natural = MenuBarMark::fit(QRectF(QPointF(), MenuBarMark::size));
    // The smaller ratio wins: 16 / 42.4 is about 0.377 and 21 / 54.8 about 0.383.
    EXPECT_DOUBLE_EQ(natural.scale, 16 / 42.4) << "the natural size is bound by its height";
    // The offset puts the centre of the design box, (32, 26.2), on the centre of the rectangle,
    // here (10.5, 8).
    EXPECT_DOUBLE_EQ(natural.offset.x(), 10.5 - 32 * natural.scale);
    EXPECT_DOUBLE_EQ(natural.offset.y(), 8 - 26.2 * natural.scale);

    const MenuBarMark::Fit square = MenuBarMark::fit(QRectF(0, 0, 48, 48));
    EXPECT_DOUBLE_EQ(square.scale, 48 / 54.8) << "a square is bound by its width";
    EXPECT_DOUBLE_EQ(square.offset.x(), 24 - 32 * square.scale);
    EXPECT_DOUBLE_EQ(square.offset.y(), 24 - 26.2 * square.scale);

    // The design box lands centred and whole inside the rectangle.
    const QRectF placed = square.transform().mapRect(MenuBarMark::designBox);
    EXPECT_NEAR(placed.left(), 0, 1e-9);
    EXPECT_NEAR(placed.right(), 48, 1e-9);
    // The width fills the square, but the height is only 42.4 * 48 / 54.8, about 37.1. That leaves
    // some 5.4 above and below, so the centre is checked here and not the edges.
    EXPECT_NEAR(placed.center().y(), 24, 1e-9);
}

TEST(MenuBarMarkTest, HandsEndWhereTheValueArcsDo)
{
    const QPainterPath hands = MenuBarMark::hands();
    // Two strokes of a move and a line each make four elements, so 1 and 3 are the tips. The first
    // tip lies 7.6 from (32, 32) at -36 degrees, the angle at which the outer value arc ends.
    ASSERT_EQ(hands.elementCount(), 4);
    EXPECT_NEAR(hands.elementAt(1).x, 38.148529, 1e-6);
    EXPECT_NEAR(hands.elementAt(1).y, 27.532832, 1e-6);
    EXPECT_NEAR(hands.elementAt(3).x, 25.736641, 1e-6);
    EXPECT_NEAR(hands.elementAt(3).y, 27.695313, 1e-6);

    // Qt draws arcs as cubic curves, close to the circle but not on it.
    const QPointF outerEnd = MenuBarMark::outerValue().currentPosition();
    EXPECT_NEAR(outerEnd.x(), onArc(24.4, -36).x(), 0.01);
    EXPECT_NEAR(outerEnd.y(), onArc(24.4, -36).y(), 0.01);
    const QPointF trackStart = MenuBarMark::innerTrack().elementAt(0);
    EXPECT_NEAR(trackStart.x(), onArc(17.6, -200).x(), 0.01);
    EXPECT_NEAR(trackStart.y(), onArc(17.6, -200).y(), 0.01);
}

TEST(MenuBarMarkTest, TrayPictures)
{
    for (const Form form : { Form::monochrome, Form::banded }) {
        for (const Tone tone : { Tone::light, Tone::dark }) {
            const QList<QImage> pictures = MenuBarMark::trayImages(form, tone);
            ASSERT_EQ(pictures.size(), 5);
            for (qsizetype i = 0; i < pictures.size(); ++i) {
                // The pictures come in the order of traySizes. The count asserted above keeps this
                // index in range.
                const int side = MenuBarMark::traySizes[i];
                EXPECT_EQ(pictures[i].size(), QSize(side, side));
                EXPECT_TRUE(hasInk(pictures[i])) << side;
                EXPECT_EQ(pictures[i].pixelColor(0, 0).alpha(), 0) << "corners stay clear";
            }
        }
    }
    const QImage light = MenuBarMark::image(QSize(32, 32), Form::monochrome, MenuBarMark::ink(Tone::light));
    const QImage dark = MenuBarMark::image(QSize(32, 32), Form::monochrome, MenuBarMark::ink(Tone::dark));
    const QImage banded = MenuBarMark::image(QSize(32, 32), Form::banded);
    // The two tones must differ, or the mark would look the same on light and dark trays.
    EXPECT_NE(light, dark);
    EXPECT_NE(light, banded);
    EXPECT_NE(dark, banded);
}

TEST(MenuBarMarkTest, NaturalSizes)
{
    const QImage natural = MenuBarMark::templateImage();
    EXPECT_EQ(natural.size(), QSize(21, 16));
    const QImage sharp = MenuBarMark::templateImage(Qt::black, 2);
    // The pixels double and the ratio is set to 2, so the picture still takes up 21 by 16 when it
    // is laid out.
    EXPECT_EQ(sharp.size(), QSize(42, 32));
    EXPECT_EQ(sharp.devicePixelRatio(), 2);
    EXPECT_EQ(MenuBarMark::bandedImage(QSizeF(30, 22), 2).size(), QSize(60, 44));
    // An empty side gives a null picture, so callers can meet one and have to allow for it.
    EXPECT_TRUE(MenuBarMark::image(QSize(0, 10), Form::banded).isNull());
}

TEST(MenuBarMarkTest, BandedColoursWhereTheyBelong)
{
    // This is ten times the 54.8 by 42.4 design box. The scale is exactly 10 and each probe lands
    // well inside a flat colour, away from smoothed edges, which is why exact colours can be
    // compared.
    const QImage picture = MenuBarMark::image(QSize(548, 424), Form::banded);
    const QList<std::pair<QPointF, QColor>> probes {
        { onArc(24.4, -90), QColor(0x44, 0xC4, 0x43) }, // top of the outer value: first band
        { onArc(24.4, -200), QColor(0x00, 0x8B, 0xEE) }, // its start, low on the left: last band
        { onArc(17.6, -180), QColor(0xA2, 0x47, 0xBA) }, // inner value level with the centre: fifth band
        { onArc(24.4, 0), QColor(0x3A, 0x3E, 0x44) }, // track past the value's end
        { QPointF(32, 38), QColor(0xE9, 0xEB, 0xE6) }, // hub
        { QPointF(32, 32), QColor(0x0A, 0x0C, 0x0B) }, // where the hands meet
    };
    for (const auto& [point, colour] : probes)
        EXPECT_EQ(at(picture, point), colour) << point.x() << ',' << point.y();
    EXPECT_EQ(at(picture, QPointF(6, 6)).alpha(), 0);
}

TEST(MenuBarMarkTest, MonochromeOpacity)
{
    const QImage picture = MenuBarMark::image(QSize(548, 424), Form::monochrome, Qt::black);
    // 0.34 * 255 is 86.7, and alpha is stored as a whole number, hence the tolerance.
    EXPECT_NEAR(at(picture, onArc(24.4, 0)).alpha(), 0.34 * 255, 1.5) << "track";
    EXPECT_EQ(at(picture, onArc(24.4, -90)).alpha(), 255) << "value";
    EXPECT_EQ(at(picture, QPointF(32, 32 + 9.96)).alpha(), 255) << "hub ring";
    // Here the hub is a hollow ring, while the banded form fills the same point.
    EXPECT_EQ(at(picture, QPointF(32, 38)).alpha(), 0) << "inside the ring";
}

TEST(MenuBarMarkTest, SymbolicSvgIsWellFormedAndDrawsTheMark)
{
    const QByteArray svg = MenuBarMark::symbolicSvg();
    QXmlStreamReader reader(svg);
    int paths = 0;
    bool sawRoot = false;
    QString style;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (!sawRoot) {
            EXPECT_EQ(reader.name(), u"svg");
            EXPECT_FALSE(reader.attributes().value(QStringLiteral("viewBox")).isEmpty());
            sawRoot = true;
        } else if (reader.name() == u"style") {
            // The stylesheet KDE's icon loader replaces with the desktop's colours.
            EXPECT_EQ(reader.attributes().value(QStringLiteral("id")), u"current-color-scheme");
            // Reads on to the closing tag, so the loop goes on with the next element.
            style = reader.readElementText();
        } else {
            // An element other than the root and the style has to be a path, so a new kind of
            // shape fails here.
            EXPECT_EQ(reader.name(), u"path");
            EXPECT_TRUE(reader.attributes().value(QStringLiteral("stroke")).isEmpty()) << "fills only";
            // The class and currentColor together let the stylesheet set the fill. A fixed fill
            // would keep its colour when the desktop's scheme changes.
            EXPECT_EQ(reader.attributes().value(QStringLiteral("class")), u"ColorScheme-Text");
            EXPECT_EQ(reader.attributes().value(QStringLiteral("fill")), u"currentColor");
            ++paths;
        }
    }
    // The loop also ends on malformed XML, because atEnd is true after an error. Only this check
    // tells the two ends apart.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(paths, 5);
    EXPECT_EQ(style.simplified(), QStringLiteral(".ColorScheme-Text { color:#232629; }"));

    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    QImage rendered(48, 48, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which would spoil the alpha sums.
    rendered.fill(Qt::transparent);
    QPainter painter(&rendered);
    renderer.render(&painter);
    painter.end();
    const QImage drawn = MenuBarMark::image(QSize(48, 48), Form::monochrome);
    double difference = 0;
    int opaque = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            // Only alpha is compared, so the ink colour of the painted picture does not matter.
            difference += std::abs(rendered.pixelColor(x, y).alpha() - drawn.pixelColor(x, y).alpha());
            // Partly covered pixels are left out: premultiplied storage rounds their colour, so it
            // may not come back exactly.
            if (rendered.pixelColor(x, y).alpha() == 255) {
                ++opaque;
                EXPECT_EQ(rendered.pixelColor(x, y), QColor(0x23, 0x26, 0x29)) << x << ',' << y;
            }
        }
    }
    // The mean difference per pixel must stay below 4 of 255. That allows for two renderers
    // smoothing edges differently, but not for a missing part.
    EXPECT_LT(difference / (48 * 48), 4) << "the icon covers what the painter draws";
    // Without one opaque pixel the colour check in the loop would never have run.
    EXPECT_GT(opaque, 0) << "drawn in the stylesheet's text colour";
}

TEST(MenuBarMarkTest, PackagedSymbolicIconIsCurrent)
{
    QFile packaged(QDir::cleanPath(
        QStringLiteral(LUMIVANE_TEST_DATA_DIR "/../../../packaging/icons/hicolor/symbolic/apps/")
        + Branding::slug() + QStringLiteral("-symbolic.svg")));
    ASSERT_TRUE(packaged.open(QIODevice::ReadOnly)) << packaged.fileName().toStdString();
    // The comparison is byte for byte, so a change in spacing or number format also calls for a
    // new file.
    EXPECT_EQ(packaged.readAll(), MenuBarMark::symbolicSvg())
        << "rewrite it with lumivane_mark_icons packaging/icons/hicolor/symbolic/apps";
}
