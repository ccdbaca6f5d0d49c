#pragma once

namespace Lumivane {

class Clock;

// The machine's clock, for the types that read the time when no other clock is handed in.
const Clock& processClock();

} // namespace Lumivane
