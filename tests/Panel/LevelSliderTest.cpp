/*
 * Tests the level slider's arithmetic and its drag state without drawing anything. The math tests
 * turn pointer positions into levels, and levels into read-outs and pixel offsets. The drag tests
 * then play pointer, step and owner calls against LevelSliderDrag, and compare the levels it
 * reports through changed with what it shows. The slider does not store what it reports: the owner
 * has to pass a level back through setValue, so the live level and the stored one can differ.
 */
#include "Panel/LevelSliderDrag.h"
#include "Panel/LevelSliderMath.h"

#include <gtest/gtest.h>
#include <limits>

using namespace Lumivane;

namespace {

// Comparisons with this value are false, so a plain range check lets it through. The math has to
// turn it into 0 on purpose.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(LevelSliderMathTest, Fraction)
{
    struct Case
    {
        double x;
        double width;
        double fraction;
    };
    // The level is (x - 4.5) / (width - 9), held to 0 to 1: 29.5 on 109 gives 25 / 100. A span
    // below 1 counts as 1, so 5 on 9.5 gives 0.5 and not 0.5 / 0.5, and no width can cause a
    // division by zero.
    const QList<Case> cases {
        { 4.5, 109, 0 }, // the inset is 0
        { 54.5, 109, 0.5 },
        { 104.5, 109, 1 },
        { 0, 109, 0 }, // left of the inset
        { 120, 109, 1 }, // past the end
        { 29.5, 109, 0.25 },
        { 5, 9.5, 0.5 }, // span of 0.5: not divided
        { 5, 8, 0.5 },
        { 7, 8, 1 },
        { 2, 8, 0 },
        { 9.5, 10, 1 }, // span of exactly 1 divides
        { notANumber, 109, 0 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(LevelSliderMath::fraction(c.x, c.width), c.fraction) << c.x << " on " << c.width;
}

TEST(LevelSliderMathTest, ShownAndReadout)
{
    struct Case
    {
        std::optional<double> live;
        std::optional<double> value;
        QString readout;
        QString spoken;
    };
    // Halves round up: 0.125 is 12.5 percent and reads 13, while 0.124 reads 12. Levels out of
    // range are held to 0 or 100, and only a missing level reads as dashes.
    const QList<Case> cases {
        { std::nullopt, 0.125, "13", "13 percent" }, { std::nullopt, 0.124, "12", "12 percent" },
        { std::nullopt, 0.005, "1", "1 percent" }, { std::nullopt, 1.3, "100", "100 percent" },
        { std::nullopt, -0.2, "0", "0 percent" }, { std::nullopt, notANumber, "0", "0 percent" },
        { std::nullopt, std::nullopt, "--", "not known yet" },
        { 0.5, std::nullopt, "50", "50 percent" }, // a drag shows before the caller knows a level
        { 0.75, 0.2, "75", "75 percent" }, // the drag wins over the stored level
    };
    for (const Case& c : cases) {
        const std::optional<double> shown = LevelSliderMath::shown(c.live, c.value);
        EXPECT_EQ(LevelSliderMath::readout(shown), c.readout);
        EXPECT_EQ(LevelSliderMath::spoken(shown), c.spoken);
    }
    // The clamping is done in shown itself, so the thumb and the fill get a level in range too,
    // not just the text.
    EXPECT_EQ(LevelSliderMath::shown(std::nullopt, 1.3), 1.0);
}

TEST(LevelSliderMathTest, Placement)
{
    EXPECT_DOUBLE_EQ(LevelSliderMath::thumbOffset(109, 0), 0);
    EXPECT_DOUBLE_EQ(LevelSliderMath::thumbOffset(109, 1), 100); // ends at the track's end
    // 54.5 is half the track and also the middle of the thumb, which is 9 wide and starts at 50.
    EXPECT_DOUBLE_EQ(LevelSliderMath::fillWidth(109, 0.5), 54.5);
    EXPECT_DOUBLE_EQ(LevelSliderMath::fillWidth(109, -1), 0);
}

// The thumb stands on whole pixels, whatever the level and the track's width.
TEST(LevelSliderMathTest, TheThumbStandsOnAWholePixel)
{
    struct Case
    {
        double trackWidth;
        double level;
        double offset;
    };
    // The offset is the level times the span, rounded: on 175 the span is 166, and 0.75 of it is
    // 124.5, which becomes 125. The level is held to 0 to 1 first, so 1.3 on 109 gives 100 and not
    // 130.
    const Case cases[] = {
        { 175, 0.75, 125 }, // 124.5, halves away from zero
        { 175, 0.7, 116 }, // 116.2
        { 175, 0.5, 83 },
        { 109, 0.123, 12 }, // 12.3
        { 109, 0.129, 13 }, // 12.9
        { 109.5, 1, 101 }, // 100.5
        { 109, 1.3, 100 },
        { 109, -0.2, 0 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(LevelSliderMath::thumbOffset(c.trackWidth, c.level), c.offset)
            << c.trackWidth << " " << c.level;
}

class LevelSliderDragTest : public testing::Test
{
protected:
    LevelSliderDragTest()
    {
        // There is no context object, so the connection lasts as long as the slider does.
        // GoogleTest builds a new fixture for each test, so the list starts empty.
        QObject::connect(&slider, &LevelSliderDrag::changed, [this](double level) { changes.append(level); });
    }

    QList<double> reported() const { return changes; }

    LevelSliderDrag slider;
    QList<double> changes;
};

TEST_F(LevelSliderDragTest, ReportsOnPressAndEveryMoveButNotOnRelease)
{
    slider.setValue(0.2);
    // The pointer marks the middle of the thumb: (54.5 - 4.5) / 100 is 0.5. At the stored 0.2 the
    // thumb covers 20 to 29, so this press lands on the bare track and moves the level at once.
    slider.press(54.5, 109);
    EXPECT_EQ(reported(), QList<double> { 0.5 }) << "the press reports before any movement";
    EXPECT_EQ(slider.readout(), "50");
    slider.move(79.5, 109);
    slider.move(200, 109);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(reported(), (QList<double> { 0.5, 0.75, 1 }));
    slider.release();
    EXPECT_EQ(changes.size(), 3) << "release reports nothing";
    EXPECT_FALSE(slider.isDragging());
    EXPECT_EQ(slider.readout(), "20") << "falls back to the stored level the caller did not change";
}

TEST_F(LevelSliderDragTest, DisabledIgnoresThePointer)
{
    slider.setEnabled(false);
    slider.press(54.5, 109);
    slider.move(60, 109);
    slider.step(1);
    EXPECT_EQ(changes.size(), 0);
    // No level was stored and the ignored press left no live one, so there is nothing to show.
    EXPECT_EQ(slider.readout(), "--");
}

TEST_F(LevelSliderDragTest, DisablingMidDragEndsIt)
{
    slider.press(54.5, 109);
    slider.setEnabled(false);
    EXPECT_FALSE(slider.isDragging());
    slider.move(79.5, 109);
    // The one change is from the press. The move after disabling must add none, although the
    // pointer is still down.
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(LevelSliderDragTest, AMoveWithoutAPressIsNoDrag)
{
    slider.setValue(0.2);
    slider.move(79.5, 109);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_FALSE(slider.isDragging());
    EXPECT_EQ(slider.readout(), "20");

    // The pointer came down while the slider was disabled and moves on after it is enabled.
    slider.setEnabled(false);
    // The ignored press must leave no trace. If it were remembered, the move after enabling would
    // pass for a drag.
    slider.press(54.5, 109);
    slider.setEnabled(true);
    slider.move(79.5, 109);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_FALSE(slider.isDragging());
    EXPECT_EQ(slider.readout(), "20");
}

TEST_F(LevelSliderDragTest, AccessibilityStepsBySixteenths)
{
    slider.setValue(0.5);
    slider.step(1);
    // Dropping the stored level also drops the 0.5625 last asked for, so the next step starts from
    // 0 and reports 0.0625.
    slider.setValue(std::nullopt);
    slider.step(1);
    slider.setValue(0.99);
    slider.step(1);
    // One step is 1/16, or 0.0625. The last one would reach 1.0525 and is held to 1.
    EXPECT_EQ(reported(), (QList<double> { 0.5625, 0.0625, 1 }));
    EXPECT_FALSE(slider.isDragging()) << "steps do not pose as a drag";
}

TEST_F(LevelSliderDragTest, ValueThroughVariants)
{
    slider.setValueVariant(0.4);
    EXPECT_EQ(slider.value(), 0.4);
    EXPECT_EQ(slider.shownVariant().toDouble(), 0.4);
    slider.setValueVariant(QVariant());
    EXPECT_EQ(slider.value(), std::nullopt);
    EXPECT_FALSE(slider.shownVariant().isValid());
    slider.setValueVariant(QStringLiteral("loud"));
    EXPECT_EQ(slider.value(), std::nullopt);
}

TEST_F(LevelSliderDragTest, EachStepCountsFromTheLevelLastAskedFor)
{
    // Before each step, the stored level the owner passes back: unchanged, a level, or none known.
    using Stored = std::optional<std::optional<double>>;
    const Stored unchanged;
    // The inner type is spelled out because a bare std::nullopt would empty the outer optional,
    // which means that setValue is not called at all.
    const Stored unknown { std::optional<double>() };
    const auto level = [](double value) { return Stored(std::optional(value)); };
    struct Case
    {
        const char* what;
        QList<Stored> stored;
        QList<double> reported;
    };
    // The base of a step is the level last asked for until the owner's word replaces it. In the
    // second case 0.5625 arrives after 0.625 was asked for; it is only the first step landing, so
    // the third counts from 0.625 and gives 0.6875. A stored 0.56 or 0.2 does become the new base,
    // giving 0.6225 and 0.2625.
    const QList<Case> cases {
        { "two presses before the owner stores the first", { level(0.5), unchanged }, { 0.5625, 0.625 } },
        { "the first lands on the way to the second", { level(0.5), unchanged, level(0.5625) },
            { 0.5625, 0.625, 0.6875 } },
        { "the owner caught up", { level(0.5), level(0.5625) }, { 0.5625, 0.625 } },
        { "a device keeping the level a little off", { level(0.5), level(0.56) }, { 0.5625, 0.6225 } },
        { "news from elsewhere wins", { level(0.5), level(0.2) }, { 0.5625, 0.2625 } },
        { "the level no longer known", { level(0.5), unknown }, { 0.5625, 0.0625 } },
    };
    for (const Case& c : cases) {
        LevelSliderDrag drag;
        QList<double> levels;
        QObject::connect(&drag, &LevelSliderDrag::changed, [&](double level) { levels.append(level); });
        for (const auto& stored : c.stored) {
            if (stored)
                drag.setValue(*stored);
            drag.step(1);
        }
        // This stops the test on a wrong count, since the loop below indexes both lists by the
        // same position.
        ASSERT_EQ(levels.size(), c.reported.size()) << c.what;
        for (qsizetype i = 0; i < levels.size(); ++i)
            EXPECT_NEAR(levels.at(i), c.reported.at(i), 1e-9) << c.what << " step " << i;
    }
}

TEST_F(LevelSliderDragTest, AStepAfterADragCountsFromWhereTheDragLeftIt)
{
    slider.setValue(0.2);
    slider.press(54.5, 109);
    slider.release();
    slider.step(1);
    // The stored level is still 0.2, yet the step adds to the 0.5 the drag reported. Counting from
    // the stored level would give 0.2625 and throw the drag away.
    EXPECT_EQ(reported(), (QList<double> { 0.5, 0.5625 }));
}

TEST_F(LevelSliderDragTest, TheThumbAndFillFollowTheLevelShownOnTheTrack)
{
    QList<int> drawn;
    QObject::connect(&slider, &LevelSliderDrag::drawingChanged, [&] { drawn.append(1); });
    slider.setTrackWidth(109);
    slider.setValue(0.5);
    EXPECT_DOUBLE_EQ(slider.thumbOffset(), 50);
    EXPECT_DOUBLE_EQ(slider.fillWidth(), 54.5);
    // At 104.5 the pointer is off the thumb, which covers 50 to 59, so the level jumps to 1. The
    // release brings back the stored 0.5.
    slider.press(104.5, 109);
    EXPECT_DOUBLE_EQ(slider.thumbOffset(), 100);
    slider.release();
    EXPECT_DOUBLE_EQ(slider.thumbOffset(), 50);
    // The level stays 0.5 but the span grows to 200, so the offset has to be worked out again from
    // the new width.
    slider.setTrackWidth(209);
    EXPECT_DOUBLE_EQ(slider.thumbOffset(), 100);
    // The five are the first width, the stored level, the press, the release and the second width.
    EXPECT_EQ(drawn.size(), 5) << "every change of level or width is announced";
}

TEST_F(LevelSliderDragTest, GrabbingTheThumbWritesNothingAndTheDragCountsFromTheGrab)
{
    // A track 109 wide: the span is 100, and at 0.5 the thumb covers 50 to 59.
    struct Case
    {
        const char* what;
        double press;
        QList<double> moves;
        QList<double> reported;
        const char* readout;
    };
    // A press on the thumb keeps the distance between pointer and thumb, so moves count from
    // there: from 52 to 62 is 10 of 100, and 0.5 becomes 0.6. Without that distance the press at
    // 52 would jump to 0.475. A press at 20 is off the thumb and sets (20 - 4.5) / 100, or 0.155.
    const QList<Case> cases {
        { "a press on the thumb", 54.5, {}, {}, "50" },
        { "a press at the thumb's edge, then a move back to it", 50, { 55, 50 }, { 0.55, 0.5 }, "50" },
        { "a drag from the thumb's left part", 52, { 62 }, { 0.6 }, "60" },
        { "a move that keeps the level", 58, { 58 }, {}, "50" },
        { "a drag past the end", 55, { 300 }, { 1 }, "100" },
        { "a press on the track away from the thumb", 20, { 34.5 }, { 0.155, 0.3 }, "30" },
    };
    for (const Case& c : cases) {
        LevelSliderDrag drag;
        QList<double> levels;
        QObject::connect(&drag, &LevelSliderDrag::changed, [&](double level) { levels.append(level); });
        drag.setTrackWidth(109);
        // The stored level must be set before the press, because it places the thumb and so
        // decides whether the press is a grab.
        drag.setValue(0.5);
        drag.press(c.press, 109);
        for (const double x : c.moves)
            drag.move(x, 109);
        // Read before the release, which would bring back the stored 50.
        EXPECT_EQ(drag.readout(), QString::fromUtf8(c.readout)) << c.what;
        drag.release();
        ASSERT_EQ(levels.size(), c.reported.size()) << c.what;
        for (qsizetype i = 0; i < levels.size(); ++i)
            EXPECT_NEAR(levels.at(i), c.reported.at(i), 1e-9) << c.what << " report " << i;
    }
}

TEST_F(LevelSliderDragTest, WhileWritesArePendingTheLevelLastSetIsShown)
{
    // Each step, then the read-out it leaves.
    enum class Does
    {
        store,
        // Becomes setPending(true): the owner has writes under way, and a release no longer falls
        // back to the stored level.
        pending,
        written,
        press,
        move,
        release,
    };
    struct Step
    {
        Does does;
        // Only store, press and move use the level; the other steps pass 0 as a filler.
        double level;
        const char* readout;
    };
    struct Case
    {
        const char* what;
        QList<Step> steps;
    };
    // While writes are pending, stored levels are kept but not shown. In the first case 0.88
    // arrives after the release and the read-out stays at 70; once the writes end, the last stored
    // level, 0.7, takes over. In the failed write no new level came, so the end of the writes
    // brings back 90.
    const QList<Case> cases {
        { "released before the writes end",
            { { Does::store, 0.9, "90" }, { Does::press, 0.7, "70" }, { Does::pending, 0, "70" },
                { Does::release, 0, "70" }, { Does::store, 0.88, "70" }, { Does::store, 0.7, "70" },
                { Does::written, 0, "70" } } },
        { "a drag while older readings land",
            { { Does::store, 0.5, "50" }, { Does::press, 0.8, "80" }, { Does::pending, 0, "80" },
                { Does::store, 0.3, "80" }, { Does::move, 0.7, "70" }, { Does::release, 0, "70" },
                { Does::store, 0.5, "70" }, { Does::store, 0.7, "70" }, { Does::written, 0, "70" } } },
        { "the write failed: the display's word",
            { { Does::store, 0.9, "90" }, { Does::press, 0.7, "70" }, { Does::pending, 0, "70" },
                { Does::release, 0, "70" }, { Does::written, 0, "90" }, { Does::store, 0.85, "85" } } },
        { "an owner that writes nothing shows the stored level",
            { { Does::store, 0.2, "20" }, { Does::press, 0.5, "50" }, { Does::release, 0, "20" } } },
        { "news from elsewhere after the writes",
            { { Does::store, 0.2, "20" }, { Does::press, 0.5, "50" }, { Does::pending, 0, "50" },
                { Does::release, 0, "50" }, { Does::written, 0, "20" }, { Does::store, 0.4, "40" } } },
    };
    for (const Case& c : cases) {
        LevelSliderDrag drag;
        drag.setTrackWidth(109);
        for (qsizetype i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps.at(i);
            // Away from the thumb: the level under the pointer.
            const double x = LevelSliderMath::inset + step.level * 100;
            switch (step.does) {
            case Does::store:
                drag.setValue(step.level);
                break;
            case Does::pending:
                drag.setPending(true);
                break;
            case Does::written:
                drag.setPending(false);
                break;
            case Does::press:
                drag.press(x, 109);
                break;
            case Does::move:
                drag.move(x, 109);
                break;
            case Does::release:
                drag.release();
                break;
            }
            EXPECT_EQ(drag.readout(), QString::fromUtf8(step.readout)) << c.what << ", step " << i;
            // Ties the thumb to the level in the read-out, so the two cannot drift apart. With no
            // level the thumb stands at the start.
            EXPECT_DOUBLE_EQ(drag.thumbOffset(), LevelSliderMath::thumbOffset(109, drag.shown().value_or(0)));
        }
    }
}
