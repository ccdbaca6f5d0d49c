/*
 * Checks which parts of a display's card are shown for a given state of the display. One helper
 * turns a table case into a row, another writes down the expected parts, and a parameterised test
 * compares that with what DisplayCardContent::of makes of the row. Brightness is cleared there and
 * has its own test at the end, because it is a value with its own rule and not a part that is
 * shown or hidden.
 */
#include "Settings/DisplayCardContent.h"

#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using State = Capability::State;

// The table fills this by position, and seven bools stand in a row, so a field moved or inserted
// here shifts the meaning of the values in the cases without a compile error.
struct Case
{
    const char* name;
    State state;
    bool streamed;
    bool dimming;
    bool contrastKnown;
    bool hasRemedy;
    bool canSwitchInput;
    bool isXDR;
    bool bridge;
    // levels, contrast, remedy, dimming switch, dimming note, exclusion, input, extra, connection
    DisplayCardContent expected;
};

// Gives the nine bools names at one place, in the order the content holds them. The last member
// stays empty to match the brightness that the table test clears before it compares.
DisplayCardContent shows(bool levels, bool contrast, bool remedy, bool dimmingSwitch, bool dimmingNote,
    bool exclusion, bool input, bool extra, bool connection)
{
    return { levels, contrast, remedy, dimmingSwitch, dimmingNote, exclusion, input, extra, connection, {} };
}

DisplayRow rowFor(const Case& c)
{
    DisplayRow row;
    // A streamed case differs from the others only in this first number: 0x10000 no longer fits in
    // 16 bits, while 0x10AC does. The built-in flag follows the state, so the two cannot disagree
    // within a case.
    row.identity = { c.streamed ? 0x1'0000u : 0x10ACu, 0xA001, 7, QStringLiteral("Monitor"),
        c.state == State::builtIn, 0 };
    row.capability.state = c.state;
    row.capability.explanation = QStringLiteral("Why");
    // Set whatever the state is, so that a case such as fullDimmingOnRemedyIgnored can show that a
    // display which works keeps its remedy hidden.
    if (c.hasRemedy)
        row.capability.remedy = QStringLiteral("Turn **DDC/CI** on.");
    // Without this the contrast has no value, which stands for a display whose contrast was not
    // read.
    if (c.contrastKnown)
        row.contrast = 0.5;
    if (c.bridge)
        row.route = DDCRoute(DDCRoute::hdmiBridge);
    return row;
}

// Adds nothing of its own; the parameterised test needs a fixture type that carries the Case.
class DisplayCardContentTable : public testing::TestWithParam<Case>
{
};

// Runs once per case. In asleepDimmedNoContrastSlider the display is asleep, so the levels are
// there only because dimming is on, the known contrast of 0.5 still gets no slider, and the
// remedy, the dimming switch and its note all show.
TEST_P(DisplayCardContentTable, ShowsWhatTheDisplayCanDo)
{
    const Case& c = GetParam();
    DisplayCardContent content = DisplayCardContent::of(rowFor(c), c.dimming, c.canSwitchInput, c.isXDR);
    // The table says nothing about the slider's value, so it must be emptied or a dimmed case
    // without a reading would differ by its 1.0.
    content.brightness.reset();
    EXPECT_EQ(content, c.expected);
}

// state, streamed, dimming, contrast known, remedy, input, XDR, HDMI bridge.
INSTANTIATE_TEST_SUITE_P(Cards, DisplayCardContentTable,
    testing::Values(Case { "full", State::full, false, false, true, false, false, false, false,
                        shows(true, true, false, true, false, true, false, false, false) },
        Case { "fullNoContrast", State::full, false, false, false, false, false, false, false,
            shows(true, false, false, true, false, true, false, false, false) },
        Case { "fullDimmingOnRemedyIgnored", State::full, false, true, true, true, false, false, false,
            shows(true, true, false, true, true, true, false, false, false) },
        Case { "writeOnlyNoContrast", State::writeOnly, false, false, false, false, false, false, false,
            shows(true, false, false, true, false, true, false, false, false) },
        Case { "builtIn", State::builtIn, false, false, true, true, false, false, false,
            shows(true, true, false, false, false, true, false, false, false) },
        Case { "builtInDimmingStillNoSwitch", State::builtIn, false, true, false, false, false, false, false,
            shows(true, false, false, false, false, true, false, false, false) },
        Case { "asleepWithRemedy", State::asleep, false, false, true, true, false, false, false,
            shows(false, false, true, true, false, true, false, false, false) },
        Case { "asleepDimmedNoContrastSlider", State::asleep, false, true, true, true, false, false, false,
            shows(true, false, true, true, true, true, false, false, false) },
        Case { "ddcDisabledNoRemedy", State::ddcDisabled, false, false, false, false, false, false, false,
            shows(false, false, false, true, false, true, false, false, false) },
        Case { "unreachableDimmed", State::unreachable, false, true, false, true, false, false, false,
            shows(true, false, true, true, true, true, false, false, false) },
        Case { "streamedHasNoSwitches", State::full, true, false, false, false, false, false, false,
            shows(true, false, false, false, false, false, false, false, false) },
        Case { "streamedDimmedNoNote", State::unreachable, true, true, false, true, false, false, false,
            shows(true, false, true, false, false, false, false, false, false) },
        Case { "inputs", State::full, false, false, false, false, true, false, false,
            shows(true, false, false, true, false, true, true, false, false) },
        Case { "xdr", State::full, false, false, false, false, false, true, false,
            shows(true, false, false, true, false, true, false, true, false) },
        Case { "bridge", State::writeOnly, false, false, false, false, false, false, true,
            shows(true, false, false, true, false, true, false, false, true) },
        Case { "everything", State::full, false, true, true, true, true, true, true,
            shows(true, true, false, true, true, true, true, true, true) }),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(DisplayCardContent, TheBrightnessSliderStartsFullOnlyForADimmedDisplayWithoutReading)
{
    struct Value
    {
        State state;
        bool dimming;
        std::optional<double> reading;
        std::optional<double> shown;
    };
    for (const Value& v : {
             Value { State::full, false, std::nullopt, std::nullopt },
             Value { State::writeOnly, false, std::nullopt, std::nullopt },
             Value { State::builtIn, true, std::nullopt, std::nullopt },
             Value { State::full, false, 0.3, 0.3 },
             Value { State::asleep, true, std::nullopt, 1.0 },
             Value { State::ddcDisabled, true, std::nullopt, 1.0 },
             Value { State::unreachable, true, std::nullopt, 1.0 },
             Value { State::unreachable, true, 0.4, 0.4 },
             Value { State::unreachable, false, 0.4, std::nullopt },
         }) {
        // Everything else in the row keeps its default, so the result depends on the state, the
        // reading and the dimming argument.
        DisplayRow row;
        row.capability.state = v.state;
        row.brightness = v.reading;
        EXPECT_EQ(DisplayCardContent::of(row, v.dimming, false, false).brightness, v.shown)
            << int(v.state) << ' ' << v.dimming;
    }
}

} // namespace
} // namespace Lumivane
