/*
 * Creates a SystemClock only for Time::systemTime; otherwise the pointer stays null and clock()
 * falls back to the virtual clock.
 */
#include "SimulatedPlatform.h"

#include "Linux/SystemClock.h"

namespace Lumivane {

SimulatedPlatform::SimulatedPlatform(Time time)
{
    if (time == Time::systemTime)
        m_systemClock = std::make_unique<SystemClock>();
}

SimulatedPlatform::~SimulatedPlatform() = default;

Clock& SimulatedPlatform::clock()
{
    return m_systemClock ? *m_systemClock : m_clock;
}

} // namespace Lumivane
