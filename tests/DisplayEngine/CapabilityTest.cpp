/*
 * Pins down what Capability tells the user about a display: its state, whether it can be
 * controlled, and the exact wording of explanation and remedy. Control follows from the state
 * alone, while the texts come from the factory functions, some of which share a state and differ
 * only in what they say. A change of wording in the code must be matched here.
 */
#include "DisplayEngine/Capability.h"

#include <gtest/gtest.h>

using namespace Lumivane;

using State = Capability::State;

TEST(Capability, OnlyWorkingDisplaysCanBeControlled)
{
    const std::pair<State, bool> cases[] = {
        { State::full, true },
        { State::writeOnly, true },
        { State::builtIn, true },
        { State::ddcDisabled, false },
        { State::asleep, false },
        { State::unreachable, false },
    };
    // The texts are left empty, so the answer can depend on nothing but the state.
    for (const auto& [state, canControl] : cases)
        EXPECT_EQ((Capability { state, {}, {} }).canControl(), canControl) << int(state);
}

TEST(Capability, FixedValuesCarryTheirState)
{
    const std::pair<Capability, State> cases[] = {
        { Capability::full(), State::full },
        { Capability::writeOnly(), State::writeOnly },
        { Capability::asleep(), State::asleep },
        { Capability::builtIn(), State::builtIn },
        { Capability::appleDisplay(), State::builtIn },
        { Capability::streamed(), State::unreachable },
        { Capability::intelMac(), State::unreachable },
        { Capability::hdmiBridgeOff(), State::unreachable },
        { Capability::noAccess(), State::unreachable },
        { Capability::unreachable("No I2C route to this port."), State::unreachable },
    };
    for (const auto& [capability, state] : cases) {
        EXPECT_EQ(capability.state, state) << capability.explanation.toStdString();
        EXPECT_FALSE(capability.explanation.isEmpty());
    }
    EXPECT_EQ(Capability::full().remedy, std::nullopt);
    // Both have the state builtIn, so equality must take in more than the state.
    EXPECT_NE(Capability::builtIn(), Capability::appleDisplay());
}

TEST(Capability, UnreachableNamesTheDetail)
{
    const Capability capability = Capability::unreachable("I2C error 0x00000005");
    EXPECT_EQ(
        capability.explanation, "Lumivane can't reach this display over DDC/CI (I2C error 0x00000005).");
    ASSERT_TRUE(capability.remedy);
    EXPECT_TRUE(capability.remedy->startsWith("Plug the monitor straight into the computer"));
}

TEST(Capability, DdcDisabledAdviceFollowsTheMaker)
{
    // The remedy is a fixed head, one line of advice chosen by vendor, and a fixed tail. The head
    // ends in a line break so that the advice becomes the next bullet.
    const QString head
        = "Open the menu on the monitor itself with its button or joystick, then:\n\n• If it has a "
          "**DDC/CI** setting (under General, Setup, System or Other Settings; some makers call it "
          "MCCS), turn it on.\n";
    const QString tail = "\n\nThen press Check Displays Again.";
    // The vendor number is compared whole. 0x10AC gets the Dell advice, but 0x10AC0000, with the
    // same digits in its upper half, gets the general advice, just as 0 does.
    const std::pair<std::uint32_t, const char*> cases[] = {
        { 0x0472, "• Check for an Eco, Energy Saving or Auto Brightness mode and turn it off." },
        { 0x10AC, "• On Dell monitors, also turn off **Uniformity Compensation**." },
        { 0x1E6D,
            "• On LG monitors, also turn off **Smart Energy Saving**, **Auto Brightness** and "
            "**Uniformity**." },
        { 0x4C2D,
            "• On Samsung monitors, also turn off **Eye Saver Mode**, **Magic Bright** (set it to Custom) "
            "and **Input "
            "Signal Plus**." },
        { 0, "• Turn off any **Eco**, **Energy Saving**, **Auto Brightness** or **Uniformity** mode." },
        { 0x10AC0000,
            "• Turn off any **Eco**, **Energy Saving**, **Auto Brightness** or **Uniformity** mode." },
    };
    for (const auto& [vendor, advice] : cases) {
        // The name stays the same in each case, so a Dell name with another vendor number shows
        // that the advice goes by the number and not by the name.
        const Capability capability = Capability::ddcDisabled("DELL U2720Q", vendor);
        EXPECT_EQ(capability.state, State::ddcDisabled);
        EXPECT_EQ(capability.explanation,
            "DELL U2720Q is connected but refusing brightness commands. A setting in its own menu is usually "
            "the "
            "cause.");
        EXPECT_EQ(capability.remedy, head + QString::fromUtf8(advice) + tail) << vendor;
    }
}
