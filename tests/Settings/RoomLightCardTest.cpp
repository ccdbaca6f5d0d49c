/*
 * Checks the room light card: how it writes readings, how its two end points limit each other, and
 * what it saves. The plain tests pass values to static functions of RoomLightCard and
 * ExtraBrightnessSection. The fixture tests build a card on the settings model and a SavedToast,
 * act through the card's setters and read the result back from model.settings(). There the toast's
 * visibility tells whether the card treated an action as a saved change. Sensors are simulated and
 * the clock is virtual, so no hardware or real waiting is involved.
 */
#include "Settings/RoomLightCard.h"

#include "Deck/SavedToast.h"
#include "Settings/ExtraBrightnessSection.h"
#include "SettingsModelFixture.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>

namespace Lumivane {
namespace {

using Testing::SettingsModelFixture;
using RoomState = RoomLightStatus::State;

// A readout needs both the switch on and the state following. A reading of 0 still counts as one
// and shows as "0 LUX", while the other states give no readout at all.
TEST(RoomLightCardReadout, ShowsTheReadingOnlyWhileOnAndFollowing)
{
    struct Case
    {
        bool on;
        RoomLightStatus status;
        // Here nullopt means no readout, which is not the same as an empty string.
        std::optional<QString> expected;
    };
    const RoomLightStatus following { RoomState::following, 120, 0.45 };
    // Only the unit differs from the first status, which leaves it at its default. The readout
    // puts it in capitals, so "vendor" shows as "VENDOR".
    RoomLightStatus vendor = following;
    vendor.unit = QStringLiteral("vendor");
    for (const Case& c : {
             Case { true, following, QStringLiteral("120 LUX · 45%") },
             Case { true, vendor, QStringLiteral("120 VENDOR · 45%") },
             Case { true, { RoomState::following, 0, 0.125 }, QStringLiteral("0 LUX · 13%") },
             Case { false, following, std::nullopt },
             Case { true, { RoomState::waiting }, std::nullopt },
             Case { true, { RoomState::off }, std::nullopt },
             Case { true, { RoomState::noSensor }, std::nullopt },
             Case { true, { RoomState::lidClosed }, std::nullopt },
         }) {
        EXPECT_EQ(RoomLightCard::readout(c.on, c.status), c.expected) << c.status.text().toStdString();
    }
}

TEST(RoomLightCardReadout, PercentsRoundHalvesAwayFromZero)
{
    // 0.125 is exact in binary and makes 12.5 percent, which must show as 13%; rounding halves to
    // even would give 12%. 0.124 shows that values below the half still go down.
    for (const auto& [fraction, text] : std::vector<std::pair<double, const char*>> { { 0.0, "0%" },
             { 0.125, "13%" }, { 0.124, "12%" }, { 0.005, "1%" }, { 0.45, "45%" }, { 1.0, "100%" } })
        EXPECT_EQ(RoomLightCard::percent(fraction), QString::fromUtf8(text)) << fraction;
}

TEST(RoomLightCardClamp, DarkNeverEndsAboveDaylight)
{
    const std::vector<double> values { 0.0, 0.05, 0.3, 0.6, 0.8, 1.0 };
    for (const double dark : values) {
        for (const double bright : values) {
            // Only pairs that are already in order are a valid start; equal ends are allowed and
            // stay in.
            if (dark > bright)
                continue;
            for (const double moved : values) {
                EXPECT_LE(RoomLightCard::darkFor(moved, bright), bright);
                // The end being moved gives way and the other stays: with dark at 0.3, moving
                // bright to 0.05 yields 0.3.
                EXPECT_GE(RoomLightCard::brightFor(moved, dark), dark);
                // Each end point moves on its own side only.
                EXPECT_EQ(RoomLightCard::darkFor(moved, bright), std::min(moved, bright));
                // Exact comparison is fine here, because std::min and std::max return one of their
                // arguments unchanged.
                EXPECT_EQ(RoomLightCard::brightFor(moved, dark), std::max(moved, dark));
            }
        }
    }
}

TEST(ExtraBrightnessReadout, ClampsTheAmountBeforeShowingIt)
{
    // Amounts are held to 0 through 1 before they become a percentage, so -0.2 shows +0% and 1.7
    // shows +100%. NaN needs its own row because it compares false with both bounds, so plain
    // comparisons would not catch it.
    for (const auto& [amount, text] : std::vector<std::pair<double, const char*>> {
             { 0.35, "+35%" },
             { 0.0, "+0%" },
             { 1.0, "+100%" },
             { -0.2, "+0%" },
             { 1.7, "+100%" },
             { 0.125, "+13%" },
             { std::numeric_limits<double>::quiet_NaN(), "+0%" },
             { std::numeric_limits<double>::infinity(), "+100%" },
             { -std::numeric_limits<double>::infinity(), "+0%" },
         })
        EXPECT_EQ(ExtraBrightnessSection::readout(amount), QString::fromUtf8(text)) << amount;
}

class RoomLightCardTest : public SettingsModelFixture
{
protected:
    // This body runs before toast and the base fixture are destroyed, so the clock can still reach
    // the toast's pending hide.
    ~RoomLightCardTest() override
    {
        // The stamp's hide ends, so that nothing waits when the test ends.
        platform.virtualClock().advance(std::chrono::seconds(2));
        // Handling one event may post another, hence several rounds instead of a single call.
        for (int round = 0; round < 20; ++round)
            QCoreApplication::processEvents();
    }

    void giveSensor()
    {
        platform.simulatedLightSensor().setSourceCount(1);
        platform.simulatedLightSensor().setSensors(0, { { QStringLiteral("als"), 200.0 } });
    }
    // Writes through the model and not through the card's setters, as a change from elsewhere
    // would. It also turns following on, and it starts from a copy so that the other settings are
    // kept.
    void store(double dark, double bright)
    {
        LumivaneSettings settings = model.settings();
        settings.roomLightOn = true;
        settings.roomLightDark = dark;
        settings.roomLightBright = bright;
        model.setSettings(settings);
    }

    // The base fixture is built first and destroyed last, so the clock given here outlives the
    // toast.
    SavedToast toast { platform.virtualClock() };
};

TEST_F(RoomLightCardTest, TheEndPointsStopAtEachOtherAndAreSaved)
{
    giveSensor();
    RoomLightCard card(model, toast);
    store(0.3, 0.6);

    // The dark end asks for 0.8, stops at the bright end's 0.6 and doesn't push it further up.
    card.setDark(0.8);
    EXPECT_DOUBLE_EQ(model.settings().roomLightDark, 0.6);
    EXPECT_DOUBLE_EQ(model.settings().roomLightBright, 0.6);
    EXPECT_TRUE(toast.isVisible());

    // The step before left both ends at 0.6, so the pair is stored afresh before the other
    // direction is tried.
    store(0.3, 0.6);
    card.setBright(0.1);
    EXPECT_DOUBLE_EQ(model.settings().roomLightBright, 0.3);
    EXPECT_DOUBLE_EQ(model.settings().roomLightDark, 0.3);

    store(0.3, 0.6);
    card.setDark(0.1);
    card.setBright(0.9);
    EXPECT_DOUBLE_EQ(model.settings().roomLightDark, 0.1);
    EXPECT_DOUBLE_EQ(model.settings().roomLightBright, 0.9);
    EXPECT_EQ(card.darkReadout(), QStringLiteral("10%"));
    EXPECT_EQ(card.brightReadout(), QStringLiteral("90%"));
}

TEST_F(RoomLightCardTest, WithoutASensorFollowingCannotBeTurnedOn)
{
    platform.simulatedLightSensor().setSourceCount(0);
    RoomLightCard card(model, toast);
    EXPECT_FALSE(card.hasSensor());
    // The request is dropped whole: the setting stays off and no stamp claims that something was
    // saved.
    card.setOn(true);
    EXPECT_FALSE(model.settings().roomLightOn);
    EXPECT_FALSE(toast.isVisible());

    // Stored on elsewhere: still no levels without a sensor.
    store(0.2, 0.8);
    // on() reports the stored setting even though nothing can be measured; showsLevels() asks for
    // a sensor as well.
    EXPECT_TRUE(card.on());
    EXPECT_FALSE(card.showsLevels());
    EXPECT_EQ(card.noSensorNote(), QStringLiteral("This computer has no light sensor."));
}

TEST_F(RoomLightCardTest, TheReadoutGoesAtOnceWhenFollowingIsTurnedOff)
{
    giveSensor();
    RoomLightCard card(model, toast);
    store(0.2, 0.8);
    EXPECT_TRUE(card.showsLevels());
    // No events are processed between this call and the checks, so the readout has to be gone by
    // the time setOn returns.
    card.setOn(false);
    EXPECT_FALSE(card.on());
    EXPECT_EQ(card.readoutText(), QString());
    EXPECT_FALSE(card.showsLevels());
}

TEST_F(RoomLightCardTest, ForgetMyChangesShowsOnlyWhileSomeDisplayHasAnOffset)
{
    giveSensor();
    RoomLightCard card(model, toast);
    EXPECT_FALSE(card.hasChanges());
    card.forgetChanges();
    EXPECT_FALSE(toast.isVisible()) << "nothing to forget, nothing saved";

    LumivaneSettings settings = model.settings();
    // One display with an offset other than zero is enough for hasChanges() to become true.
    settings.update(
        QStringLiteral("10AC-A001-00001001"), [](DisplaySettings& d) { d.roomLightOffset = 0.1; });
    model.setSettings(settings);
    EXPECT_TRUE(card.hasChanges());
    card.forgetChanges();
    EXPECT_FALSE(card.hasChanges());
    EXPECT_TRUE(toast.isVisible());
}

} // namespace
} // namespace Lumivane
