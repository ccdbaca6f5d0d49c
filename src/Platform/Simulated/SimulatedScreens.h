#pragma once

#include "Screens.h"
#include "SimulatedPointerPosition.h"

namespace Lumivane {

// Scripted screens; the pointer is the simulated platform's one.
class SimulatedScreens final : public Screens
{
public:
    explicit SimulatedScreens(SimulatedPointerPosition& pointer)
        : m_pointer(pointer)
    { }

    std::vector<Screen> screens() const override { return m_screens; }
    std::optional<QPoint> pointerPosition() const override;

    // Adds the screen after the others, or replaces the one of the same display in place.
    void setScreen(const Screen& screen);
    void removeScreen(std::uint32_t displayNumber);
    void clear() { m_screens.clear(); }
    // The same pointer as the platform's own pointer position.
    void setPointerPosition(std::optional<QPoint> position);

private:
    std::vector<Screen> m_screens;
    SimulatedPointerPosition& m_pointer;
};

} // namespace Lumivane
