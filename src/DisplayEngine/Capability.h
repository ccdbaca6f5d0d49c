#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace Lumivane {

// What can be done with one display, with the explanation the views show and, where the user can act,
// a remedy. Texts may hold **bold** words and line breaks.
struct Capability
{
    enum class State
    {
        // Reads and writes work over DDC/CI.
        full,
        // Writes are taken, reads bring no usable reply.
        writeOnly,
        // The monitor answers with null messages: DDC/CI is off in its own menu.
        ddcDisabled,
        // Asleep, so nothing can be told yet.
        asleep,
        // DDC/CI cannot be used on this display.
        unreachable,
        // The system's own brightness control sets this display.
        builtIn,
    };

    State state = State::asleep;
    QString explanation;
    std::optional<QString> remedy;

    // The level controls may be used.
    bool canControl() const;

    friend bool operator==(const Capability&, const Capability&) = default;

    static Capability full();
    static Capability writeOnly();
    static Capability asleep();
    static Capability builtIn();
    static Capability appleDisplay();
    static Capability streamed();
    static Capability intelMac();
    static Capability hdmiBridgeOff();
    // The monitor's I2C adapter is there but this user may not open it.
    static Capability noAccess();

    static Capability unreachable(const QString& detail);
    // DDC/CI is switched off on the monitor: how to turn it on, with advice for the monitor's maker.
    static Capability ddcDisabled(const QString& name, std::uint32_t vendor);
};

} // namespace Lumivane
