#pragma once

#include "Screens.h"

namespace Lumivane {

// Scripted screens and pointer.
class SimulatedScreens final : public Screens
{
public:
    std::vector<Screen> screens() const override { return m_screens; }
    std::optional<QPoint> pointerPosition() const override { return m_pointer; }

    // Adds the screen after the others, or replaces the one of the same display in place.
    void setScreen(const Screen& screen);
    void removeScreen(std::uint32_t displayNumber);
    void clear() { m_screens.clear(); }
    void setPointerPosition(std::optional<QPoint> position) { m_pointer = position; }

private:
    std::vector<Screen> m_screens;
    std::optional<QPoint> m_pointer;
};

} // namespace Lumivane
