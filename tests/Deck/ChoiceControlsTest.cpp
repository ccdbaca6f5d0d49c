/*
 * Checks the rule for the dividers of a segmented control as a plain function, then loads the
 * segmented control, the checkbox and the radio row from QML and drives them. Clicks are made by
 * invoking a signal or method on the item, so no mouse position is involved. For geometry,
 * segmentsOf finds the buttons in a loaded control and segmentBoxes turns them into rectangles in
 * the control's coordinates; the harness has to settle first, or the layout may not be done. Each
 * test makes its own harness, so no control carries state into the next test.
 */
#include "Deck/SegmentedDividers.h"
#include "QmlLoadTest.h"

#include <QDeadlineTimer>
#include <QQmlProperty>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

// One row of the table. The expected list is one shorter than the selection, since three segments
// have two dividers and a single segment has none.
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
    // A divider is named by the segment to its right, so the count starts at 1. For { false, true,
    // false } the indexes 1 and 2 are asked, and both dividers touch the selected segment.
    for (int i = 1; i < c.selected.size(); ++i)
        shows.append(segmentDividerShows(i, c.selected));
    EXPECT_EQ(shows, c.shows);
}

// A divider shows only between two segments that are both unselected. In firstOfThree the divider
// at 1 touches segment 0 and hides, while the one at 2 shows. With segments 0 and 2 of four
// selected, each of the three dividers has a selected neighbour. The names become parts of test
// names, so they must be unique and hold only letters, digits and underscores.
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
    // Two segments have a divider at index 1 alone: 0 has nothing to its left and 2 is past the
    // end. Nothing is selected, so only the range can make the answer false.
    EXPECT_FALSE(segmentDividerShows(0, { false, false }));
    EXPECT_FALSE(segmentDividerShows(2, { false, false }));
}

// The segments of a loaded control, left to right.
QList<QQuickItem*> segmentsOf(QQuickItem* control)
{
    QList<QQuickItem*> buttons;
    // Walks the item tree depth first and stops at each button, so a button nested in another is
    // not counted. It is a std::function because a lambda cannot call itself by its own auto
    // variable.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        for (QQuickItem* child : item->childItems()) {
            // The class is tested by name, as Qt keeps this type's header private.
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

    // The signal is looked up by its text at run time, since the QQuickItem pointer has no such
    // member to name.
    QSignalSpy activated(control, SIGNAL(activated(QVariant)));
    // Segment 2 holds "dark", which is selected already; the click must still be reported, once
    // and with its value.
    QMetaObject::invokeMethod(segments[2], "clicked");
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.first().first().toString(), "dark");

    // Here the value differs from the selection, and the control writes it to its own property
    // without help from outside.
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

// Where each segment and the selection's fill are drawn, in the control's own coordinates.
QList<QRectF> segmentBoxes(QQuickItem* control)
{
    QList<QRectF> boxes;
    // A segment's x is relative to its direct parent, which need not be the control, so the
    // rectangle is mapped.
    for (QQuickItem* segment : segmentsOf(control))
        boxes.append(segment->mapRectToItem(control, QRectF(0, 0, segment->width(), segment->height())));
    return boxes;
}

// One way to build the control: sized by itself or by a given width, and made at once or
// asynchronously.
struct FrameCase
{
    const char* name;
    // The control's own properties, inside `VanesSegmented { ... }`.
    const char* properties;
    // Made by a Loader that incubates asynchronously, as a pane's card is.
    bool asynchronous;
};

class SegmentedFrameTest : public testing::TestWithParam<FrameCase>
{
};

// The frame holds every segment, and the segments fill it from end to end: none stands outside, and
// the selected one's fill stays inside the frame, whichever is chosen.
TEST_P(SegmentedFrameTest, TheFrameHoldsEverySegment)
{
    const FrameCase& c = GetParam();
    QmlHarness harness;
    // Incubation over the window's frames, as in a window of the application.
    if (c.asynchronous)
        harness.engine().setIncubationController(harness.window().incubationController());
    // The case's properties are pasted in as QML text before the closing brace, so several of them
    // need semicolons between them.
    const QByteArray control = QByteArray(R"(VanesSegmented {
            objectName: "period"
            options: [{ title: "Today", value: 1 }, { title: "7 Days", value: 7 }, { title: "30 Days", value: 30 }]
            )")
        + c.properties + " }";
    QQuickItem* root = harness.loadText(c.asynchronous
            ? "import QtQuick\nimport Deck\nLoader { asynchronous: true; sourceComponent: Component { "
                + control + " } }"
            : "import QtQuick\nimport Deck\n" + control);
    ASSERT_NE(root, nullptr);
    // A Loader names its item once the whole control, segments and all, is made.
    const auto made = [&] { return c.asynchronous ? root->property("item").value<QQuickItem*>() : root; };
    // Asynchronous creation moves on only while events run, hence the loop. The deadline turns a
    // load that never ends into a failed assertion instead of a hang. In the other cases the root
    // is the control itself and the loop does not run.
    const QDeadlineTimer guard(std::chrono::seconds(60));
    while (!made() && !guard.hasExpired())
        harness.settle();
    QQuickItem* period = made();
    ASSERT_NE(period, nullptr);
    harness.settle();
    // A failed ASSERT returns from this lambda only, so the test goes on to the next selection;
    // the text passed in tells which one failed.
    const auto check = [&](const char* when) {
        const QList<QRectF> boxes = segmentBoxes(period);
        ASSERT_EQ(boxes.size(), 3) << when;
        // The padding is 2 on each side: a control 280 wide leaves the segments the space from 2
        // to 278.
        const QRectF inside(2, 2, period->width() - 4, period->height() - 4);
        for (const QRectF& box : boxes)
            EXPECT_TRUE(inside.contains(box)) << when << ": a segment from " << box.x() << " to "
                                              << box.right() << " in a frame " << period->width() << " wide";
        // A 1 wide divider between neighbours; the segments end where the frame's padding begins.
        for (int i = 1; i < boxes.size(); ++i)
            EXPECT_NEAR(boxes[i].left(), boxes[i - 1].right() + 1, 0.5) << when;
        EXPECT_NEAR(boxes.first().left(), inside.left(), 0.5) << when;
        EXPECT_NEAR(boxes.last().right(), inside.right(), 0.5) << when;
    };
    check("as made");
    // The cases start with 7 selected, so each value here differs from the one before it, and the
    // last, middle and first segments are each tried.
    for (const int value : { 30, 7, 1 }) {
        period->setProperty("selection", value);
        harness.settle();
        check(value == 30 ? "30 Days chosen" : value == 7 ? "7 Days chosen" : "Today chosen");
    }
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, SegmentedFrameTest,
    testing::Values(FrameCase { "ownWidth", "selection: 7", false },
        FrameCase { "ownWidthLoadedAsynchronously", "selection: 7", true },
        FrameCase { "fixedWidth", "width: 280; selection: 7", false },
        FrameCase { "fixedWidthLoadedAsynchronously", "width: 280; selection: 7", true }),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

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
    // The opacity is read without settling, so the dimming has to apply at once and not through an
    // animation.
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
    // A row that is on must still send choose when clicked, exactly once, and must not switch
    // itself off as a checkbox would.
    QSignalSpy chosen(row, SIGNAL(choose()));
    QMetaObject::invokeMethod(row, "clicked");
    EXPECT_EQ(chosen.size(), 1);
    EXPECT_TRUE(row->property("on").toBool());
}

} // namespace
