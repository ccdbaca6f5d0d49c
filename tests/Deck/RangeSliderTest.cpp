/*
 * Checks the slider's arithmetic through tables and then a QML slider in a window. A value turns
 * into a clamped share of the range, the share into a thumb offset and a whole percent, and a
 * pointer position back into a value. Stepping is tested both with an optional step and through
 * the rules object, which takes a plain number. The last test reads a slider through Qt's
 * accessibility interface.
 */
#include "Deck/DeckRules.h"
#include "Deck/RangeSliderMath.h"
#include "QmlLoadTest.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Lumivane;

namespace {

struct FractionCase
{
    const char* name;
    qreal lower;
    qreal upper;
    qreal value;
    qreal fraction;
};

class SliderFractionTest : public testing::TestWithParam<FractionCase>
{
};

// The share is (value - lower) / (upper - lower), so 15 in 10 to 20 gives 0.5. Ranges with no
// positive width and a value that is not a number must give 0.
TEST_P(SliderFractionTest, ClampedShareOfTheRange)
{
    const FractionCase& c = GetParam();
    EXPECT_DOUBLE_EQ(RangeSliderMath(c.lower, c.upper).fraction(c.value), c.fraction);
}

INSTANTIATE_TEST_SUITE_P(Table, SliderFractionTest,
    testing::Values(FractionCase { "lower", 10, 20, 10, 0 }, FractionCase { "upper", 10, 20, 20, 1 },
        FractionCase { "middle", 10, 20, 15, 0.5 }, FractionCase { "belowRange", 10, 20, 5, 0 },
        FractionCase { "aboveRange", 10, 20, 25, 1 }, FractionCase { "degenerate", 5, 5, 5, 0 },
        FractionCase { "reversed", 20, 10, 15, 0 },
        FractionCase { "notANumber", 0, 1, std::numeric_limits<qreal>::quiet_NaN(), 0 }),
    [](const testing::TestParamInfo<FractionCase>& info) { return std::string(info.param.name); });

struct DragCase
{
    const char* name;
    qreal width;
    qreal x;
    qreal value;
};

class SliderDragTest : public testing::TestWithParam<DragCase>
{
};

// The expected values leave 4.5 free at each end and travel over the width less 9, or over 1 when
// that is smaller. At width 209 and x 104.5, (104.5 - 4.5) / 200 = 0.5, so 150; at width 8 and x
// 5, (5 - 4.5) / 1 = 0.5, also 150.
TEST_P(SliderDragTest, PointerMapsInsideTheThumbInset)
{
    const DragCase& c = GetParam();
    EXPECT_NEAR(RangeSliderMath(100, 200).valueAt(c.x, c.width), c.value, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Table, SliderDragTest,
    testing::Values(DragCase { "leadingEdge", 209, 0, 100 }, DragCase { "insideLeadingInset", 209, 4, 100 },
        DragCase { "atInset", 209, 4.5, 100 }, DragCase { "middle", 209, 104.5, 150 },
        DragCase { "atTrailingInset", 209, 204.5, 200 }, DragCase { "insideTrailingInset", 209, 207, 200 },
        DragCase { "pastTheEnd", 209, 400, 200 },
        // Narrower than 10: not scaled, so 5.5 and on is the upper bound.
        DragCase { "narrowBelow", 8, 4.5, 100 }, DragCase { "narrowHalf", 8, 5, 150 },
        DragCase { "narrowUpper", 8, 5.5, 200 }, DragCase { "exactlyTen", 10, 5, 150 },
        DragCase { "zeroWidth", 0, 5.5, 200 }),
    [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// A range of 3 to 3 has a single value to give. The offset runs to the width less 9, so 191 for
// 200, and stays at 0 where the track is narrower than that.
TEST(RangeSliderMathTest, DegenerateRangeDragsToLower)
{
    EXPECT_DOUBLE_EQ(RangeSliderMath(3, 3).valueAt(100, 200), 3);
    EXPECT_DOUBLE_EQ(RangeSliderMath::thumbOffset(0, 200), 0);
    EXPECT_DOUBLE_EQ(RangeSliderMath::thumbOffset(1, 200), 191);
    EXPECT_DOUBLE_EQ(RangeSliderMath::thumbOffset(1, 5), 0);
}

// The thumb stands on whole pixels.
TEST(RangeSliderMathTest, TheThumbStandsOnAWholePixel)
{
    struct Case
    {
        qreal fraction;
        qreal trackWidth;
        qreal offset;
    };
    // The remarks give the offset before rounding, fraction * (trackWidth - 9): 0.75 * 166 =
    // 124.5, where the half goes up to 125.
    const Case cases[] = {
        { 0.75, 175, 125 }, // 124.5
        { 0.7, 175, 116 }, // 116.2
        { 0.33, 100, 30 }, // 30.03
        { 0.5, 200, 96 }, // 95.5
        { 1, 200.4, 191 }, // 191.4
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RangeSliderMath::thumbOffset(c.fraction, c.trackWidth), c.offset)
            << c.fraction << " " << c.trackWidth;
}

struct PercentCase
{
    const char* name;
    qreal fraction;
    long long percent;
};

class SliderPercentTest : public testing::TestWithParam<PercentCase>
{
};

// 0.125 is 12.5 percent and must give 13; rounding halves to even would give 12. The spoken text
// must carry the same whole number.
TEST_P(SliderPercentTest, WholePercentHalvesAwayFromZero)
{
    EXPECT_EQ(RangeSliderMath::percent(GetParam().fraction), GetParam().percent);
    EXPECT_EQ(RangeSliderMath::spokenValue(GetParam().fraction),
        QStringLiteral("%1 percent").arg(GetParam().percent));
}

INSTANTIATE_TEST_SUITE_P(Table, SliderPercentTest,
    testing::Values(PercentCase { "zero", 0, 0 }, PercentCase { "third", 1.0 / 3, 33 },
        PercentCase { "twoThirds", 2.0 / 3, 67 }, PercentCase { "eighth", 0.125, 13 },
        PercentCase { "halfPercent", 0.005, 1 }, PercentCase { "almostHalfPercent", 0.0049, 0 },
        PercentCase { "whole", 1, 100 }),
    [](const testing::TestParamInfo<PercentCase>& info) { return std::string(info.param.name); });

TEST(RangeSliderMathTest, SteppingStopsAtTheEnds)
{
    const RangeSliderMath math(0, 10);
    qreal value = 0;
    // With no step given, one move is a twentieth of the range, here 0.5, so twenty moves reach
    // the end.
    for (int i = 0; i < 20; ++i)
        value = math.increment(value, std::nullopt);
    EXPECT_NEAR(value, 10, 1e-9);
    EXPECT_DOUBLE_EQ(math.increment(10, std::nullopt), 10);
    EXPECT_DOUBLE_EQ(math.increment(9.9, 0.5), 10);
    EXPECT_DOUBLE_EQ(math.decrement(0.2, 0.5), 0);
    EXPECT_DOUBLE_EQ(math.decrement(5, std::nullopt), 4.5);
    // A value outside the range steps from where it is; the step itself never passes an end.
    EXPECT_DOUBLE_EQ(math.increment(-3, std::nullopt), -2.5);
}

TEST(RangeSliderMathTest, RulesTreatAStepOfZeroAsNone)
{
    const DeckRules rules;
    // A zero or negative step falls back to a twentieth of the range: 0 + 0.5 and 10 - 0.5.
    EXPECT_DOUBLE_EQ(rules.sliderIncrement(0, 0, 10, 0), 0.5);
    EXPECT_DOUBLE_EQ(rules.sliderIncrement(0, 0, 10, 2), 2);
    EXPECT_DOUBLE_EQ(rules.sliderDecrement(10, 0, 10, -1), 9.5);
}

TEST(RangeSliderViewTest, SpeaksThePercentThroughTheValueInterface)
{
    QmlHarness harness;
    QQuickItem* slider = harness.loadText(R"(
        import QtQuick
        import Deck
        VanesRangeSlider { name: "Dim below"; from: 0; to: 30; value: 10; width: 200 }
    )");
    ASSERT_NE(slider, nullptr);
    // The accessible role and texts sit on the slider's first child, not on the slider itself.
    QQuickItem* access = slider->childItems().value(0);
    ASSERT_NE(access, nullptr);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(access);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Slider);
    EXPECT_EQ(element->text(QAccessible::Name), "Dim below");
    EXPECT_EQ(element->text(QAccessible::Description), "33 percent");
    QAccessibleValueInterface* value = element->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 33);

    QMetaObject::invokeMethod(slider, "increase");
    // The step is 30 / 20 = 1.5, so 10 becomes 11.5, and 11.5 of 30 is 38.3 percent, shown as 38.
    // The interface fetched before the step must give the new value.
    EXPECT_DOUBLE_EQ(slider->property("value").toReal(), 11.5);
    EXPECT_EQ(value->currentValue().toInt(), 38);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join(u'\n').toStdString();
}

} // namespace
