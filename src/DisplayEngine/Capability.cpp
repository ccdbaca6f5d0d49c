/*
 * Builds the verdict on a display: each factory pairs a State with an explanation and either a
 * remedy or none. canControl() looks at the State alone, so factories that share one, such as
 * builtIn() and appleDisplay(), differ only in what the user reads.
 */
#include "Capability.h"

namespace Lumivane {

namespace {

// The maker's own settings that get in the way of DDC/CI, by EDID manufacturer code.
QString vendorAdvice(std::uint32_t vendor)
{
    // An EDID manufacturer code packs three letters into 16 bits, five bits each with A as 1:
    // 0x10AC holds 4, 5, 12, which is DEL. The vendor has to arrive in this byte order to match a
    // case.
    switch (vendor) {
    case 0x0472: // Acer
        return QStringLiteral("• Check for an Eco, Energy Saving or Auto Brightness mode and turn it off.");
    case 0x10AC: // Dell
        return QStringLiteral("• On Dell monitors, also turn off **Uniformity Compensation**.");
    case 0x1E6D: // LG
        return QStringLiteral("• On LG monitors, also turn off **Smart Energy Saving**, **Auto Brightness** "
                              "and **Uniformity**.");
    case 0x4C2D: // Samsung
        return QStringLiteral(
            "• On Samsung monitors, also turn off **Eye Saver Mode**, **Magic Bright** (set it to "
            "Custom) and **Input Signal Plus**.");
    // An unlisted vendor, 0 included, gets general advice, so ddcDisabled() has a bullet to insert
    // in every case.
    default:
        return QStringLiteral(
            "• Turn off any **Eco**, **Energy Saving**, **Auto Brightness** or **Uniformity** mode.");
    }
}

} // namespace

bool Capability::canControl() const
{
    // With each State listed and no default, a compiler that warns about unhandled enumerators
    // points here when one is added. The return after the switch answers false for a value outside
    // the list.
    switch (state) {
    case State::full:
    case State::writeOnly:
    case State::builtIn:
        return true;
    case State::ddcDisabled:
    case State::asleep:
    case State::unreachable:
        return false;
    }
    return false;
}

Capability Capability::full()
{
    return { State::full, QStringLiteral("Answers over DDC/CI. The sliders show the monitor's own settings."),
        std::nullopt };
}

// The remedy is set although it asks for nothing, so the presence of a remedy does not by itself
// mean the user has something to do.
Capability Capability::writeOnly()
{
    return { State::writeOnly,
        QStringLiteral(
            "Takes DDC/CI commands but doesn't report its settings, so the sliders start where Lumivane "
            "last set them."),
        QStringLiteral("Nothing to fix.") };
}

// Has the same State as a default-constructed Capability, but the two compare unequal because the
// default has no texts.
Capability Capability::asleep()
{
    return { State::asleep, QStringLiteral("Asleep, so it can't say what it supports yet."),
        QStringLiteral("Wake it and Lumivane checks again on its own.") };
}

Capability Capability::builtIn()
{
    return { State::builtIn,
        QStringLiteral(
            "The system sets this display's brightness. It has no contrast setting; sound is under Sound."),
        std::nullopt };
}

Capability Capability::appleDisplay()
{
    return { State::builtIn,
        QStringLiteral("The system sets this display's brightness. It has no contrast setting; its speakers "
                       "are under Sound."),
        std::nullopt };
}

Capability Capability::streamed()
{
    return { State::unreachable,
        QStringLiteral("Streamed to another device, such as a tablet or TV, which sets its brightness."),
        std::nullopt };
}

// Despite its name, this is the verdict for a missing i2c-dev driver. modprobe loads a module into
// the running system only, so the same verdict can return after a restart.
Capability Capability::intelMac()
{
    return { State::unreachable,
        QStringLiteral(
            "Lumivane changes an external monitor's own brightness through the i2c-dev driver, and that "
            "driver isn't loaded."),
        QStringLiteral(
            "Load it with **sudo modprobe i2c-dev** in a terminal, then press Check Displays Again.") };
}

Capability Capability::hdmiBridgeOff()
{
    return { State::unreachable,
        QStringLiteral("Plugged into this computer's HDMI port, which Lumivane is set to leave alone."),
        QStringLiteral("Turn on **Control monitors on this computer's HDMI port** in Settings, Displays.") };
}

// The new login matters because a session keeps the groups it started with; joining i2c does not
// reach programs already running.
Capability Capability::noAccess()
{
    return { State::unreachable, QStringLiteral("Lumivane isn't allowed to open this monitor's I2C adapter."),
        QStringLiteral(
            "Add your user to the **i2c** group and install the udev rule **60-lumivane-i2c.rules**, as the "
            "README shows under \"Giving a normal user access to the monitors\". Then log out and back in, "
            "and press Check Displays Again.") };
}

// The detail goes unchanged inside the parentheses, so it should be a short phrase without a full
// stop: "no reply" ends the sentence as "(no reply).". An empty detail would leave bare
// parentheses.
Capability Capability::unreachable(const QString& detail)
{
    return { State::unreachable,
        QStringLiteral("Lumivane can't reach this display over DDC/CI (") + detail + QStringLiteral(")."),
        QStringLiteral(
            "Plug the monitor straight into the computer with USB-C, Thunderbolt or DisplayPort. Some "
            "HDMI ports and adapters, many hubs and KVM switches, and DisplayLink adapters don't carry "
            "DDC/CI. Or use Dim in Software in Lumivane's panel, which darkens the picture rather than "
            "the backlight.") };
}

// The name opens the first sentence, so an empty one would leave the text starting with a space.
// In the remedy the maker's bullet follows the DDC/CI bullet directly, and blank lines set the
// list apart from the sentences around it.
Capability Capability::ddcDisabled(const QString& name, std::uint32_t vendor)
{
    return { State::ddcDisabled,
        name
            + QStringLiteral(
                " is connected but refusing brightness commands. A setting in its own menu is usually "
                "the cause."),
        QStringLiteral(
            "Open the menu on the monitor itself with its button or joystick, then:\n\n• If it has a "
            "**DDC/CI** setting (under General, Setup, System or Other Settings; some makers call it "
            "MCCS), turn it on.\n")
            + vendorAdvice(vendor) + QStringLiteral("\n\nThen press Check Displays Again.") };
}

} // namespace Lumivane
