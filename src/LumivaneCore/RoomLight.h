#pragma once

#include <chrono>
#include <optional>

namespace Lumivane::RoomLight {

// The fixed rules of following the room's light: how a lux reading becomes a brightness level, and
// when a new level is worth writing. Everything here is pure.

inline constexpr std::chrono::seconds interval { 2 };
// At and below this the room counts as dark, at and above brightLux as bright; in between the scale
// is logarithmic, as the eye is.
inline constexpr double darkLux = 5;
inline constexpr double brightLux = 2000;
// Smaller changes are not worth a bus write and would only make the monitor flicker.
inline constexpr double writeStep = 0.03;
// Time constant of the smoother.
inline constexpr double settleSeconds = 6;

// Where a reading lies between dark (0) and bright (1).
double position(double lux);
// The brightness for a reading, between the user's levels for a dark and a bright room.
double level(double lux, double dark, double bright);
// The level with a display's own offset added, kept within 0...1.
double target(double level, std::optional<double> offset);
// The offset that keeps a level the user chose relative to the room level of the moment.
double offset(double keeping, double at);
// Whether the display should be given `target`; always when its brightness is not known.
bool shouldWrite(std::optional<double> current, double target);

// Smooths lux readings on a logarithmic scale with an exponential time constant, so that a passing
// shadow or a lamp switched on does not jerk the displays.
class Smoother
{
public:
    // Takes a reading and the seconds since the previous one; returns the new smoothed reading.
    double add(double lux, double secondsSincePrevious);
    void reset() { m_lux.reset(); }

    std::optional<double> lux() const { return m_lux; }

    friend bool operator==(const Smoother&, const Smoother&) = default;

private:
    std::optional<double> m_lux;
};

} // namespace Lumivane::RoomLight
