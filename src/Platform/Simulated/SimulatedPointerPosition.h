/*
 * Keeps one pointer location behind a mutex, so that one thread can set it while another reads; it
 * is empty until setLocation() gives one.
 */
#pragma once

#include "PointerPosition.h"

#include <mutex>

namespace Lumivane {

class SimulatedPointerPosition final : public PointerPosition
{
public:
    std::optional<QPointF> location() override
    {
        std::lock_guard lock(m_mutex);
        return m_location;
    }
    void setLocation(std::optional<QPointF> location)
    {
        std::lock_guard lock(m_mutex);
        m_location = location;
    }

private:
    std::mutex m_mutex;
    std::optional<QPointF> m_location;
};

} // namespace Lumivane
