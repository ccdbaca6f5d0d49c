/*
 * Loads the design system's views in a test window and measures them: a pane header, a tool tip, a
 * key hint and the key caps. The usual path is to load, set a width, let the harness settle and
 * then read sizes, because wrapping and placing follow from the width. Tests that end on the
 * harness's warnings also fail when QML reports a problem that no measurement shows.
 */
#include "Deck/Appearance.h"
#include "QmlLoadTest.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

TEST(DeckViewsTest, PaneHeaderKeepsItsHeightWithoutAKicker)
{
    QmlHarness harness;
    auto* with = qobject_cast<QQuickItem*>(
        harness.load("PaneHeader.qml", { { "kicker", "Displays" }, { "title", "Brightness" } }));
    auto* without = qobject_cast<QQuickItem*>(harness.load("PaneHeader.qml", { { "title", "Brightness" } }));
    ASSERT_TRUE(with && without);
    // Both headers get the same width, so only the missing kicker could make their heights differ.
    // The check for a height above 0 keeps two empty headers from passing as equal.
    with->setWidth(400);
    without->setWidth(400);
    harness.settle();
    EXPECT_GT(with->height(), 0);
    EXPECT_EQ(with->height(), without->height());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join(u'\n').toStdString();
}

TEST(DeckViewsTest, ATipStandsCentredAboveItsParentInsideTheWindow)
{
    struct Case
    {
        const char* what;
        int parentX;
        const char* text;
    };
    // The harness's window is 480 wide; a tip keeps 6 points from its edges.
    const QList<Case> cases {
        { "room around it", 200, "Use USB Headset" },
        { "at the window's left edge", 0, "Brings its sound to this output, wherever it plays now" },
        { "markup in a name", 200, "<b>Movie</b> night" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QmlHarness harness;
        // Each arg call fills the lowest number left, so the position comes first and the text
        // second. The text lands inside a quoted QML string and must hold no double quote or
        // backslash.
        QQuickItem* host = harness.loadText(QStringLiteral(R"(
            import QtQuick
            import Deck
            Item {
                x: %1; y: 200; width: 80; height: 30
                property alias tip: tip
                DeckToolTip { id: tip; text: "%2"; visible: true }
            }
        )")
                                                .arg(c.parentX)
                                                .arg(QLatin1String(c.text))
                                                .toUtf8());
        ASSERT_NE(host, nullptr);
        harness.settle();
        auto* tip = host->property("tip").value<QObject*>();
        ASSERT_NE(tip, nullptr);
        // A tool tip is a popup and not an item, so its place is taken from its background, mapped
        // to the scene.
        auto* drawn = tip->property("background").value<QQuickItem*>();
        auto* label = tip->property("contentItem").value<QQuickItem*>();
        ASSERT_TRUE(drawn && label);
        ASSERT_TRUE(drawn->isVisible());

        const QRectF box = drawn->mapRectToScene(QRectF(0, 0, drawn->width(), drawn->height()));
        // The parent's top is at 200 and the tip ends 3 above it.
        EXPECT_DOUBLE_EQ(box.bottom(), 200 - 3);
        // The parent's middle is at parentX + 40. A centred tip keeps 6 from the left edge only if
        // half its width fits in parentX + 34, which is this condition doubled. At 200 the limit
        // is a width of 468; at 0 it is 68, so the long text there is held to the edges alone.
        if (box.width() + 12 < c.parentX * 2 + 80) {
            EXPECT_NEAR(box.center().x(), c.parentX + 40, 0.5);
        }
        EXPECT_GE(box.left(), 6);
        EXPECT_LE(box.right(), 480 - 6);
        // What it says is shown as written, markup and all.
        EXPECT_EQ(label->property("text").toString(), QLatin1String(c.text));
        EXPECT_EQ(label->property("lineCount").toInt(), 1);
        // Measures the text as plain characters. If the tags were read as markup, the drawn line
        // would be narrower than this.
        const QFontMetricsF metrics(label->property("font").value<QFont>());
        EXPECT_NEAR(
            label->property("contentWidth").toDouble(), metrics.horizontalAdvance(QLatin1String(c.text)), 1);
        // The 12 is 6 of padding on each side, and the half point allows for rounding.
        EXPECT_LE(label->property("contentWidth").toDouble(), box.width() - 12 + 0.5);
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join(u'\n').toStdString();
    }
}

TEST(DeckViewsTest, KeyHintWrapsWholePieces)
{
    QmlHarness harness;
    QQuickItem* hint = harness.loadText(R"(
        import QtQuick
        import Deck
        KeyHint { parts: ["Press", ["⌃", "⌥", "⌘", "D"], ", then release the keys."] }
    )");
    ASSERT_NE(hint, nullptr);
    // Wide enough for all pieces, which gives the height of a single line to compare with.
    hint->setWidth(2000);
    harness.settle();
    const qreal oneLine = hint->implicitHeight();
    EXPECT_GT(oneLine, 0);

    hint->setWidth(120);
    harness.settle();
    EXPECT_GT(hint->implicitHeight(), oneLine);
    // Every piece either fits the width or starts its line.
    int pieces = 0;
    for (QQuickItem* child : hint->childItems()) {
        // A Repeater is itself a child item beside the ones it makes, so it must not be counted as
        // a piece.
        if (child->inherits("QQuickRepeater"))
            continue;
        ++pieces;
        // A piece wider than 120 cannot be split, so it is allowed to stick out if it starts a
        // line.
        EXPECT_TRUE(child->x() == 0 || child->x() + child->width() <= 120)
            << child->x() << " " << child->width();
    }
    // Press, the keys with their comma, then, release, the, keys.
    EXPECT_EQ(pieces, 6);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join(u'\n').toStdString();
}

TEST(DeckViewsTest, EmptyKeyHintIsZeroHigh)
{
    QmlHarness harness;
    QQuickItem* hint = harness.loadText("import QtQuick\nimport Deck\nKeyHint { width: 200 }\n");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->implicitHeight(), 0);
    EXPECT_EQ(hint->width(), 200);
}

TEST(DeckViewsTest, SmallestKeyCap)
{
    QmlHarness harness;
    QQuickItem* keys = harness.loadText("import QtQuick\nimport Deck\nMenuKeys { keys: [\"A\", \"⌘\"] }\n");
    ASSERT_NE(keys, nullptr);
    // Two caps of at least 26 by 21, 3 apart.
    EXPECT_GE(keys->implicitWidth(), 26 + 3 + 26);
    EXPECT_GE(keys->implicitHeight(), 21);
    // Without keys there is no cap and no gap left over, so the width is exactly 0.
    QQuickItem* empty = harness.loadText("import QtQuick\nimport Deck\nMenuKeys { keys: [] }\n");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->implicitWidth(), 0);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join(u'\n').toStdString();
}

} // namespace
