#include "Deck/Appearance.h"
#include "QmlLoadTest.h"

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
    with->setWidth(400);
    without->setWidth(400);
    harness.settle();
    EXPECT_GT(with->height(), 0);
    EXPECT_EQ(with->height(), without->height());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join(u'\n').toStdString();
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
        if (child->inherits("QQuickRepeater"))
            continue;
        ++pieces;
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
    QQuickItem* empty = harness.loadText("import QtQuick\nimport Deck\nMenuKeys { keys: [] }\n");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->implicitWidth(), 0);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join(u'\n').toStdString();
}

} // namespace
