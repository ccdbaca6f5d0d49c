/*
 * Holds a session state that can be set at will and raises an eventfd on each set, so a poller can
 * wait on a descriptor.
 */
#include "SimulatedSessionGate.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Lumivane {

SimulatedSessionGate::SimulatedSessionGate()
    : m_changes(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{ }

SimulatedSessionGate::~SimulatedSessionGate()
{
    if (m_changes >= 0)
        ::close(m_changes);
}

void SimulatedSessionGate::setActive(std::optional<bool> active)
{
    {
        std::lock_guard lock(m_mutex);
        m_active = active;
    }
    // Raised after the state is stored, so a woken reader finds the new value.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_changes, &one, sizeof(one));
}

std::optional<bool> SimulatedSessionGate::isActive()
{
    std::lock_guard lock(m_mutex);
    return m_active;
}

int SimulatedSessionGate::changesFd()
{
    return m_changes;
}

bool SimulatedSessionGate::consumeChanges()
{
    std::uint64_t count = 0;
    // Reading resets the counter: three changes give one true, then false.
    return ::read(m_changes, &count, sizeof(count)) == ssize_t(sizeof(count)) && count > 0;
}

} // namespace Lumivane
