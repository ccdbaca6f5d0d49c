/*
 * Checks when a scrolled view shows its fades, where it must scroll to reveal an item, which
 * gradient stops the fades use, and how the QML views behave. The arithmetic is tested through
 * tables with no window, while the view tests build small scenes in a harness and read properties
 * back. The last two tests cover items that share one width and the control tint.
 */
#include "Deck/ScrollEdges.h"
#include "QmlLoadTest.h"

#include <QQmlProperty>
#include <functional>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

struct EdgesCase
{
    const char* name;
    qreal top;
    qreal visible;
    qreal content;
    ScrollEdges edges;
};

class ScrollEdgesTest : public testing::TestWithParam<EdgesCase>
{
};

TEST_P(ScrollEdgesTest, MoreThanOnePointHiddenCounts)
{
    const EdgesCase& c = GetParam();
    EXPECT_EQ(ScrollEdges::of(c.top, c.visible, c.content), c.edges);
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollEdgesTest,
    testing::Values(EdgesCase { "shorterContent", 0, 300, 200, { false, false } },
        EdgesCase { "exactFit", 0, 300, 300, { false, false } },
        EdgesCase { "onePointLonger", 0, 300, 301, { false, false } },
        EdgesCase { "twoPointsLonger", 0, 300, 302, { false, true } },
        EdgesCase { "atTop", 0, 300, 1000, { false, true } },
        EdgesCase { "scrolledOnePoint", 1, 300, 1000, { false, true } },
        EdgesCase { "scrolledTwoPoints", 2, 300, 1000, { true, true } },
        EdgesCase { "withinOnePointOfEnd", 699.5, 300, 1000, { true, false } },
        EdgesCase { "oneAndAHalfFromEnd", 698.5, 300, 1000, { true, true } },
        EdgesCase { "atEnd", 700, 300, 1000, { true, false } },
        EdgesCase { "overscrolledAboveTop", -20, 300, 1000, { false, true } }),
    [](const testing::TestParamInfo<EdgesCase>& info) { return std::string(info.param.name); });

// The room clear of the fades runs from top + 12 to top + 270. An item past its lower end moves
// the view to itemBottom - 270, as 290 gives 20; one past its upper end to itemTop - 12, as 305
// gives 293. An item longer than the 258 of room shows its top. The result stays between 0 and
// 1000 - 300 = 700: for the item ending at 1000, 730 is cut to 700.
TEST(ScrollEdgesTest, RevealingAnItemMovesAsLittleAsItCan)
{
    struct Case
    {
        const char* what;
        qreal top;
        qreal itemTop;
        qreal itemBottom;
        qreal revealed;
    };
    // A view 300 high over content 1000 high; the fades cover 12 at the top and 30 at the bottom.
    const QList<Case> cases {
        { "already clear of the fades", 100, 200, 250, 100 },
        { "under the bottom fade", 0, 260, 290, 20 },
        { "below the view", 0, 500, 540, 270 },
        { "under the top fade", 300, 305, 330, 293 },
        { "above the view", 500, 100, 140, 88 },
        { "taller than the room: its top", 0, 400, 800, 388 },
        { "near the end: no further than the content", 0, 960, 1000, 700 },
        { "near the start: no further than the content", 300, 5, 30, 0 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(
            ScrollEdges::revealing(c.top, 300, 1000, c.itemTop, c.itemBottom, 12, 30), c.revealed)
            << c.what;
}

// Heading and item count as one block from headingTop to itemBottom as long as it fits the 258
// between the fades. From 100 to 358 it just fits, and both ends ask for 88. From 100 to 420 it is
// 320 long, so the heading is given up and the item alone decides: 380 - 12 = 368.
TEST(ScrollEdgesTest, RevealingAnItemBringsItsHeadingAlongWhereBothFit)
{
    struct Case
    {
        const char* what;
        qreal top;
        qreal headingTop;
        qreal itemTop;
        qreal itemBottom;
        qreal revealed;
    };
    // A view 300 high over content 1000 high; the fades cover 12 at the top and 30 at the bottom.
    const QList<Case> cases {
        { "heading and item in view: no move", 100, 120, 200, 240, 100 },
        { "heading scrolled off above: back to it", 400, 300, 420, 450, 288 },
        { "moving down onto the item keeps the heading", 0, 200, 330, 360, 90 },
        { "heading just fits with the item", 0, 100, 300, 358, 88 },
        { "heading too far above: the item alone", 400, 100, 380, 420, 368 },
        { "item under the bottom fade, heading in view", 0, 150, 260, 290, 20 },
        { "at the content's start", 300, 0, 30, 60, 0 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(
            ScrollEdges::revealingUnder(c.top, 300, 1000, c.headingTop, c.itemTop, c.itemBottom, 12, 30),
            c.revealed)
            << c.what;
}

TEST(ScrollFadeSpecTest, StopsFadeIntoTheSurface)
{
    const QColor surface(0x23, 0x24, 0x27);
    const QList<FadeStop> top = ScrollFadeSpec::topStops(surface);
    const QList<FadeStop> bottom = ScrollFadeSpec::bottomStops(surface);
    ASSERT_EQ(top.size(), 4);
    ASSERT_EQ(bottom.size(), 4);
    // The two fades mirror each other: a top stop at 0.14 matches a bottom stop at 1 - 0.14 =
    // 0.86.
    const qreal topPositions[] = { 0, 0.14, 0.55, 1 };
    const qreal topOpacities[] = { 1, 1, 0.6, 0 };
    const qreal bottomPositions[] = { 0, 0.45, 0.86, 1 };
    const qreal bottomOpacities[] = { 0, 0.6, 1, 1 };
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(top[i].position, topPositions[i]);
        EXPECT_NEAR(top[i].color.alphaF(), topOpacities[i], 0.002);
        // Even the clear stop carries the surface's colour, so only the opacity changes along the
        // fade; rgb() leaves alpha out of the comparison.
        EXPECT_EQ(top[i].color.rgb(), surface.rgb());
        EXPECT_DOUBLE_EQ(bottom[i].position, bottomPositions[i]);
        EXPECT_NEAR(bottom[i].color.alphaF(), bottomOpacities[i], 0.002);
        EXPECT_EQ(bottom[i].color.rgb(), surface.rgb());
    }
}

// The fade with a band of the surface under it: the fade's stops over its share of the height, and no stop
// that is opaque all the way, so the software renderer never takes the band for a cover.
TEST(ScrollFadeSpecTest, AFadeWithABandKeepsItsStopsOverItsShare)
{
    const QColor surface(0xD7, 0xD7, 0xD3);
    struct Case
    {
        qreal fadeHeight;
        qreal bandHeight;
        // The fade's part of the whole height, fadeHeight / (fadeHeight + bandHeight): 40 and 26
        // give 40 / 66. With both heights 0, or with a negative band, it is 1, which leaves the
        // stops where they were.
        qreal share;
    };
    const Case cases[] = {
        { 40, 0, 1 },
        { 40, 40, 0.5 },
        { 40, 26, 40.0 / 66 },
        { 0, 30, 0 },
        { 0, 0, 1 },
        { 40, -5, 1 },
    };
    const QList<FadeStop> plain = ScrollFadeSpec::bottomStops(surface);
    for (const Case& c : cases) {
        const QList<FadeStop> stops = ScrollFadeSpec::bottomStops(surface, c.fadeHeight, c.bandHeight);
        ASSERT_EQ(stops.size(), plain.size());
        for (qsizetype i = 0; i < stops.size(); ++i) {
            // Positions are squeezed, colours kept: at a share of 0.5 the stop at 0.86 moves to
            // 0.43 and the last one to 0.5.
            EXPECT_NEAR(stops[i].position, plain[i].position * c.share, 1e-9)
                << c.fadeHeight << " " << c.bandHeight;
            EXPECT_EQ(stops[i].color, plain[i].color);
        }
        // Holds even at share 0, where the stops all fall on position 0: the list must still begin
        // clear.
        EXPECT_DOUBLE_EQ(stops.first().color.alphaF(), 0);
        EXPECT_DOUBLE_EQ(stops.last().color.alphaF(), 1);
    }
}

ScrollEdges edgesOf(QQuickItem* fade)
{
    return QQmlProperty::read(fade, "edges").value<ScrollEdges>();
}

TEST(ScrollFadeViewTest, FollowsTheScrollPosition)
{
    QmlHarness harness;
    QQuickItem* fade = harness.loadText(R"(
        import QtQuick
        import Deck
        ScrollFade {
            width: 200; height: 300; fadeHeight: 50
            Rectangle { width: 200; height: 1000; color: "gray" }
        }
    )");
    ASSERT_NE(fade, nullptr);
    auto* flick = QQmlProperty::read(fade, "flickable").value<QQuickItem*>();
    ASSERT_NE(flick, nullptr);
    EXPECT_EQ(edgesOf(fade), (ScrollEdges { false, true }));

    // Setting contentY updates the bindings at once, so the edges are read without settling.
    flick->setProperty("contentY", 1.0);
    EXPECT_EQ(edgesOf(fade), (ScrollEdges { false, true }));
    flick->setProperty("contentY", 2.0);
    EXPECT_EQ(edgesOf(fade), (ScrollEdges { true, true }));
    flick->setProperty("contentY", 699.5);
    EXPECT_EQ(edgesOf(fade), (ScrollEdges { true, false }));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join(u'\n').toStdString();
}

TEST(ScrollFadeViewTest, ShortContentShowsNoFade)
{
    QmlHarness harness;
    QQuickItem* fade = harness.loadText(R"(
        import QtQuick
        import Deck
        ScrollFade {
            width: 200; height: 300
            Rectangle { width: 200; height: 120 }
        }
    )");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(edgesOf(fade), (ScrollEdges { false, false }));
}

TEST(ScrollFadeViewTest, ResizingShowsNoHorizontalBarAndStartsNoFadeOfIt)
{
    QmlHarness harness;
    QQuickItem* fade = harness.loadText(R"(
        import QtQuick
        import Deck
        ScrollFade {
            width: 400; height: 300
            Rectangle { width: 100; height: 1000 }
        }
    )");
    ASSERT_NE(fade, nullptr);
    QQuickItem* horizontal = nullptr;
    QQuickItem* vertical = nullptr;
    // Walks the visual tree; a std::function because a lambda cannot call itself by name. Matching
    // on the class name avoids Qt's private headers.
    const std::function<void(QQuickItem*)> findBars = [&](QQuickItem* item) {
        if (item->inherits("QQuickScrollBar"))
            (item->property("orientation").toInt() == Qt::Horizontal ? horizontal : vertical) = item;
        for (QQuickItem* child : item->childItems())
            findBars(child);
    };
    findBars(fade);
    ASSERT_NE(horizontal, nullptr);
    ASSERT_NE(vertical, nullptr);
    auto* thumb = horizontal->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(thumb, nullptr);

    // The page is as wide as the view: narrowing the view never shows the horizontal bar, not even for a
    // moment, which would fade it out again over the next frames.
    for (const qreal width : { 300.0, 250.0, 500.0, 200.0 }) {
        fade->setWidth(width);
        // Read right after the resize, without settling, so that a bar shown only for a moment is
        // caught as well.
        EXPECT_EQ(thumb->opacity(), 0.0) << width;
    }
    // The vertical bar does stand at its shown opacity, so the zeros above do not come from bars
    // that are never drawn.
    EXPECT_DOUBLE_EQ(vertical->property("contentItem").value<QQuickItem*>()->opacity(), 0.75);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join(u'\n').toStdString();
}

// Depth first, the item itself before its children; null when the tree holds no vertical bar.
QQuickItem* verticalBarOf(QQuickItem* item)
{
    if (item->inherits("QQuickScrollBar") && item->property("orientation").toInt() == Qt::Vertical)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* bar = verticalBarOf(child))
            return bar;
    }
    return nullptr;
}

TEST(ScrollFadeViewTest, TheBarsThumbShowsByPolicyAtTheRightEdge)
{
    struct Case
    {
        const char* what;
        const char* policy;
        int contentHeight;
        bool active;
        qreal opacity;
    };
    const QList<Case> cases {
        { "always, at rest", "AlwaysOn", 1000, false, 0.75 },
        { "always, with nothing to scroll", "AlwaysOn", 120, false, 0.75 },
        { "as needed, at rest", "AsNeeded", 1000, false, 0 },
        { "as needed, while scrolled", "AsNeeded", 1000, true, 0.75 },
        { "as needed, with nothing to scroll", "AsNeeded", 120, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QmlHarness harness;
        QQuickItem* fade = harness.loadText(QStringLiteral(R"(
            import QtQuick
            import QtQuick.Templates as T
            import Deck
            ScrollFade {
                width: 200; height: 300
                barPolicy: T.ScrollBar.%1
                Rectangle { width: 200; height: %2 }
            }
        )")
                                                .arg(QLatin1String(c.policy))
                                                .arg(c.contentHeight)
                                                .toUtf8());
        ASSERT_NE(fade, nullptr);
        harness.settle();
        QQuickItem* bar = verticalBarOf(fade);
        ASSERT_NE(bar, nullptr);
        // Stands in for a scroll in progress, which would make the bar active.
        bar->setProperty("active", c.active);
        auto* thumb = bar->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(thumb, nullptr);
        EXPECT_DOUBLE_EQ(thumb->opacity(), c.opacity);

        // A 6-point thumb, 2 points in from the view's right edge, from the top at rest.
        const QRectF drawn = thumb->mapRectToItem(fade, QRectF(0, 0, thumb->width(), thumb->height()));
        EXPECT_DOUBLE_EQ(drawn.width(), 6);
        EXPECT_DOUBLE_EQ(drawn.right(), 198);
        EXPECT_DOUBLE_EQ(drawn.top(), 2);
        // The track is the view's 300 less 2 at each end, 296. With content of 1000 the thumb
        // takes 300 / 1000 of it, 88.8; content that fits gives a thumb of full length.
        EXPECT_NEAR(drawn.height(), c.contentHeight > 300 ? 296 * 0.3 : 296, 0.5);
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join(u'\n').toStdString();
    }
}

TEST(EqualWidthTest, MembersGrowToTheWidestAndNeverShrink)
{
    QmlHarness harness;
    QQuickItem* row = harness.loadText(R"(
        import QtQuick
        import Deck
        Row {
            property alias longText: longest.text
            EqualWidthGroup { id: group }
            EqualWidth { group: group; Text { text: "OK" } }
            EqualWidth { group: group; Text { id: longest; text: "Check Displays Again" } }
            EqualWidth { group: group; Text { text: "Cancel" } }
        }
    )");
    ASSERT_NE(row, nullptr);
    harness.settle();
    QList<QQuickItem*> members;
    for (QQuickItem* child : row->childItems())
        members.append(child);
    // The group is no visual item, so the row holds just its three members; the check also guards
    // the indexing below.
    ASSERT_EQ(members.size(), 3);
    // The label lies two levels down; its natural width is what the group should hand to every
    // member.
    const qreal widest = members[1]->childItems().first()->childItems().first()->implicitWidth();
    for (QQuickItem* member : members)
        EXPECT_EQ(member->width(), widest);

    // Shortens the longest label through the alias. The members must keep the old width, though a
    // fresh measure would now give less.
    row->setProperty("longText", "Go");
    harness.settle();
    for (QQuickItem* member : members)
        EXPECT_EQ(member->width(), widest);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join(u'\n').toStdString();
}

// The argument picks the scheme, so both tints can be read from one item. They are the inks of the
// dark and the light palette.
TEST(EqualWidthTest, ControlTintIsInkOfTheGivenScheme)
{
    QmlHarness harness;
    QQuickItem* item = harness.loadText(R"(
        import QtQuick
        import Deck
        Item {
            property color darkTint: Deck.controlTint(true)
            property color lightTint: Deck.controlTint(false)
        }
    )");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->property("darkTint").value<QColor>().name().toUpper(), "#E9E9E5");
    EXPECT_EQ(item->property("lightTint").value<QColor>().name().toUpper(), "#15161A");
}

} // namespace
