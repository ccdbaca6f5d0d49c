#include "Deck/SegmentedDividers.h"
#include "QmlLoadTest.h"

#include <QQmlProperty>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

struct DividerCase
{
    const char* name;
    QList<bool> selected;
    // Whether the divider before each segment from the second on shows.
    QList<bool> shows;
};

class SegmentDividerTest : public testing::TestWithParam<DividerCase>
{
};

TEST_P(SegmentDividerTest, HiddenNextToTheSelectedSegment)
{
    const DividerCase& c = GetParam();
    QList<bool> shows;
    for (int i = 1; i < c.selected.size(); ++i)
        shows.append(segmentDividerShows(i, c.selected));
    EXPECT_EQ(shows, c.shows);
}

INSTANTIATE_TEST_SUITE_P(Table, SegmentDividerTest,
    testing::Values(DividerCase { "oneOption", { true }, {} },
        DividerCase { "middleOfThree", { false, true, false }, { false, false } },
        DividerCase { "firstOfThree", { true, false, false }, { false, true } },
        DividerCase { "lastOfThree", { false, false, true }, { true, false } },
        DividerCase { "noneSelected", { false, false, false }, { true, true } },
        DividerCase { "twoEqualValuesSelected", { true, false, true, false }, { false, false, false } }),
    [](const testing::TestParamInfo<DividerCase>& info) { return std::string(info.param.name); });

TEST(SegmentDividerTest, OutOfRangeIndexShowsNothing)
{
    EXPECT_FALSE(segmentDividerShows(0, { false, false }));
    EXPECT_FALSE(segmentDividerShows(2, { false, false }));
}

// The segments of a loaded control, left to right.
QList<QQuickItem*> segmentsOf(QQuickItem* control)
{
    QList<QQuickItem*> buttons;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        for (QQuickItem* child : item->childItems()) {
            if (child->inherits("QQuickAbstractButton"))
                buttons.append(child);
            else
                walk(child);
        }
    };
    walk(control);
    return buttons;
}

TEST(SegmentedViewTest, ClickWritesTheValueEvenWhenSelected)
{
    QmlHarness harness;
    QQuickItem* control = harness.loadText(R"(
        import QtQuick
        import Deck
        VanesSegmented {
            name: "Appearance"
            selection: "dark"
            options: [{ title: "System", value: "system" }, { title: "Light", value: "light" },
                      { title: "Dark", value: "dark" }]
        }
    )");
    ASSERT_NE(control, nullptr);
    const QList<QQuickItem*> segments = segmentsOf(control);
    ASSERT_EQ(segments.size(), 3);

    QSignalSpy activated(control, SIGNAL(activated(QVariant)));
    QMetaObject::invokeMethod(segments[2], "clicked");
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.first().first().toString(), "dark");

    QMetaObject::invokeMethod(segments[0], "clicked");
    EXPECT_EQ(QQmlProperty::read(control, "selection").toString(), "system");
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join(u'\n').toStdString();
}

TEST(SegmentedViewTest, FixedWidthStretchesTheSegments)
{
    QmlHarness harness;
    QQuickItem* control = harness.loadText(R"(
        import QtQuick
        import Deck
        VanesSegmented {
            width: 300
            options: [{ title: "A", value: 1 }, { title: "Longer", value: 2 }]
        }
    )");
    ASSERT_NE(control, nullptr);
    harness.settle();
    const QList<QQuickItem*> segments = segmentsOf(control);
    ASSERT_EQ(segments.size(), 2);
    // 2 of padding each side and a 1 wide divider between.
    EXPECT_NEAR(segments[0]->width() + segments[1]->width(), 300 - 4 - 1, 0.01);
}

TEST(CheckboxViewTest, LabelClickFlipsAndDisabledDims)
{
    QmlHarness harness;
    QQuickItem* box = harness.loadText(R"(
        import QtQuick
        import Deck
        VanesCheckbox { text: "Restore levels after waking" }
    )");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->property("checked").toBool());
    QMetaObject::invokeMethod(box, "toggle");
    EXPECT_TRUE(box->property("checked").toBool());
    box->setEnabled(false);
    EXPECT_DOUBLE_EQ(box->opacity(), 0.55);
}

TEST(RadioRowViewTest, ClickWhileOnStillChooses)
{
    QmlHarness harness;
    QQuickItem* row = harness.loadText(R"(
        import QtQuick
        import Deck
        VanesRadioRow { title: "Every display"; on: true }
    )");
    ASSERT_NE(row, nullptr);
    QSignalSpy chosen(row, SIGNAL(choose()));
    QMetaObject::invokeMethod(row, "clicked");
    EXPECT_EQ(chosen.size(), 1);
    EXPECT_TRUE(row->property("on").toBool());
}

} // namespace
