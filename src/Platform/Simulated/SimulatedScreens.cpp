/*
 * Keeps the screens in a list with one entry per display number, in the order they were first set.
 * Pointer reads and writes go to a shared pointer object, so a position set elsewhere shows up
 * here too.
 */
#include "SimulatedScreens.h"

#include <algorithm>

namespace Lumivane {

void SimulatedScreens::setScreen(const Screen& screen)
{
    const auto found = std::find_if(m_screens.begin(), m_screens.end(),
        [&](const Screen& s) { return s.displayNumber == screen.displayNumber; });
    if (found != m_screens.end())
        *found = screen;
    else
        m_screens.push_back(screen);
}

void SimulatedScreens::removeScreen(std::uint32_t displayNumber)
{
    std::erase_if(m_screens, [&](const Screen& s) { return s.displayNumber == displayNumber; });
}

std::optional<QPoint> SimulatedScreens::pointerPosition() const
{
    const std::optional<QPointF> location = m_pointer.location();
    if (!location)
        return std::nullopt;
    // Rounds each coordinate to the nearest integer: 10.6 is reported as 11.
    return location->toPoint();
}

void SimulatedScreens::setPointerPosition(std::optional<QPoint> position)
{
    m_pointer.setLocation(position ? std::optional<QPointF>(QPointF(*position)) : std::nullopt);
}

} // namespace Lumivane
