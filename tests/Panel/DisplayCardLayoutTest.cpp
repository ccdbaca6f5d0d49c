/*
 * Checks what a display's card in the panel shows, as worked out by DisplayCardLayout::of from a
 * plain Display value. The display's state, the streamed flag and the dimming setting choose the
 * body, and the body limits which sliders can appear. Other tests cover slider values, the header
 * symbol, the input row and the note on a stuck display.
 */
#include "Panel/DisplayCardLayout.h"

#include <gtest/gtest.h>

using namespace Lumivane;
using State = Capability::State;
using Body = DisplayCardLayout::Body;
using Level = DisplayCardLayout::Level;

namespace {

// Keeps just the kind of each slider, in order, so the table can check presence and order without
// spelling out texts and values.
QList<Level> levels(const DisplayCardLayout& layout)
{
    QList<Level> result;
    for (const DisplayCardLayout::Slider& slider : layout.sliders)
        result.append(slider.level);
    return result;
}

// Fields up to extraOn are copied into a Display; body and sliders are what the layout should
// give. Entries are filled by position, so a new field must go into each of them.
struct Case
{
    const char* what;
    State state;
    // Also decides the expected muted name and the aside, which the loop derives from it instead
    // of storing them in the table.
    bool streamed;
    bool dimming;
    std::optional<double> contrast;
    bool xdr;
    bool extraOn;
    Body body;
    QList<Level> sliders;
};

} // namespace

TEST(DisplayCardLayoutTest, Decisions)
{
    // Streamed wins over every state, even full with dimming on. Otherwise full, write-only and
    // built-in displays get levels, and the rest get software dimming if allowed or else count as
    // stuck. The extra slider needs both an XDR screen and the setting; contrast needs a reading.
    // Dimming in software leaves brightness alone: the asleep case has contrast 0.5 and extra on,
    // yet expects one slider.
    const QList<Case> cases {
        { "full, nothing extra", State::full, false, false, std::nullopt, false, false, Body::levels,
            { Level::brightness } },
        { "full with contrast", State::full, false, false, 0.5, false, false, Body::levels,
            { Level::brightness, Level::contrast } },
        { "write-only with contrast", State::writeOnly, false, false, 0.5, false, false, Body::levels,
            { Level::brightness, Level::contrast } },
        { "built-in, extra on an XDR screen", State::builtIn, false, false, std::nullopt, true, true,
            Body::levels, { Level::brightness, Level::extra } },
        { "all three sliders in order", State::full, false, true, 0.4, true, true, Body::levels,
            { Level::brightness, Level::extra, Level::contrast } },
        { "extra on, screen not XDR", State::full, false, false, std::nullopt, false, true, Body::levels,
            { Level::brightness } },
        { "XDR screen, extra off", State::full, false, false, std::nullopt, true, false, Body::levels,
            { Level::brightness } },
        { "asleep, dimming", State::asleep, false, true, 0.5, true, true, Body::softwareDimming,
            { Level::brightness } },
        { "refusing, dimming", State::ddcDisabled, false, true, std::nullopt, false, false,
            Body::softwareDimming, { Level::brightness } },
        { "unreachable, no dimming", State::unreachable, false, false, 0.5, true, true, Body::stuck, {} },
        { "asleep, no dimming", State::asleep, false, false, std::nullopt, false, false, Body::stuck, {} },
        { "streamed and full", State::full, true, true, 0.5, true, true, Body::streamed, {} },
        { "streamed and unreachable", State::unreachable, true, false, std::nullopt, false, false,
            Body::streamed, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayCardLayout::Display display;
        display.state = c.state;
        display.isStreamed = c.streamed;
        display.allowSoftwareDimming = c.dimming;
        display.contrast = c.contrast;
        display.isXDR = c.xdr;
        display.extraBrightnessOn = c.extraOn;
        // The same for each case, since the table checks which sliders exist and not their values.
        display.brightness = 0.3;
        display.name = QStringLiteral("Desk");
        const DisplayCardLayout layout = DisplayCardLayout::of(display);
        EXPECT_EQ(layout.body, c.body);
        EXPECT_EQ(levels(layout), c.sliders);
        EXPECT_EQ(layout.nameMuted, c.streamed);
        EXPECT_EQ(
            layout.aside, c.streamed ? std::optional(QStringLiteral("handled by the device")) : std::nullopt);
    }
}

TEST(DisplayCardLayoutTest, SliderValuesAndLooks)
{
    // Brightness is left unset on purpose, to show that a missing reading hides the level but not
    // the slider.
    DisplayCardLayout::Display display;
    display.state = State::full;
    display.contrast = 0.7;
    display.isXDR = true;
    display.extraBrightnessOn = true;
    display.extraBrightness = 0.25;
    const DisplayCardLayout layout = DisplayCardLayout::of(display);
    // The checks below index up to 2, so a shorter list has to end the test here.
    ASSERT_EQ(layout.sliders.size(), 3);
    EXPECT_EQ(layout.sliders[0],
        (DisplayCardLayout::Slider {
            Level::brightness, "sun.max", "Brightness", std::nullopt, DisplayCardLayout::Tint::brightness }))
        << "a display without a reading shows no level";
    EXPECT_EQ(layout.sliders[1],
        (DisplayCardLayout::Slider { Level::extra, "sun.max.trianglebadge.exclamationmark", "Extra", 0.25,
            DisplayCardLayout::Tint::brightness }));
    EXPECT_EQ(layout.sliders[2],
        (DisplayCardLayout::Slider { Level::contrast, "circle.righthalf.filled", "Contrast", 0.7,
            DisplayCardLayout::Tint::contrast }));
}

TEST(DisplayCardLayoutTest, SoftwareDimmingWithoutReadingIsFull)
{
    // Unlike the levels body, which leaves a missing reading empty, dimming falls back to 1.0:
    // with no reading the picture counts as undimmed. A known 0.4 is used as it is.
    DisplayCardLayout::Display display;
    display.state = State::unreachable;
    display.allowSoftwareDimming = true;
    // value(0) gives a default-built slider if the list is empty, where indexing would read out of
    // range.
    EXPECT_EQ(DisplayCardLayout::of(display).sliders.value(0).value, 1.0);
    display.brightness = 0.4;
    EXPECT_EQ(DisplayCardLayout::of(display).sliders.value(0).value, 0.4);
}

TEST(DisplayCardLayoutTest, HeaderSymbol)
{
    DisplayCardLayout::Display display;
    display.state = State::builtIn;
    display.isBuiltIn = true;
    EXPECT_EQ(DisplayCardLayout::of(display).symbol, "laptopcomputer");
    display.isBuiltIn = false;
    display.state = State::full;
    EXPECT_EQ(DisplayCardLayout::of(display).symbol, "display");
}

TEST(DisplayCardLayoutTest, InputRowNeedsSettingAndSwitching)
{
    // Runs all 12 combinations. The row is expected in two of them: full and write-only, each with
    // the setting on and switching possible.
    for (const State state : { State::full, State::writeOnly, State::asleep }) {
        for (const bool show : { false, true }) {
            for (const bool canSwitch : { false, true }) {
                DisplayCardLayout::Display display;
                display.state = state;
                display.showInputInMenu = show;
                display.canSwitchInput = canSwitch;
                // Gives the asleep display a dimming slider instead of a stuck card, which shows
                // that the input row stays away even then.
                display.allowSoftwareDimming = true;
                const bool expected = state != State::asleep && show && canSwitch;
                EXPECT_EQ(DisplayCardLayout::of(display).showsInputRow, expected)
                    << int(state) << ' ' << show << ' ' << canSwitch;
            }
        }
    }
}

TEST(DisplayCardLayoutTest, TheNoteNamesWhatCanBeMendedOnThisComputer)
{
    // Used where the cause lies with the monitor or the link, so nothing on this computer would
    // help.
    const QString generic = QStringLiteral("Not answering its brightness control.");
    const struct
    {
        const char* what;
        // The driver and port cases expect the capability's own explanation passed on unchanged.
        // Missing access has a text of its own, and the other three share the generic one.
        Capability capability;
        QString text;
    } cases[] = {
        { "an adapter this user may not open", Capability::noAccess(),
            QStringLiteral("Lumivane isn't allowed to open this monitor's I2C adapter.") },
        { "no i2c-dev driver", Capability::intelMac(), Capability::intelMac().explanation },
        { "a port left alone", Capability::hdmiBridgeOff(), Capability::hdmiBridgeOff().explanation },
        { "DDC/CI off in the monitor", Capability::ddcDisabled(QStringLiteral("Office 24"), 0x4C2D),
            generic },
        { "no answer over the link", Capability::unreachable(QStringLiteral("no reply")), generic },
        { "asleep", Capability::asleep(), generic },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayCardLayout::stuckText(c.capability), c.text) << c.what;
}
