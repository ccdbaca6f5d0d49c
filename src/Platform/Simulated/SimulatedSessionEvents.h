#pragma once

#include "SessionEvents.h"

namespace Lumivane {

// Session events that a test or a scenario posts by hand.
class SimulatedSessionEvents final : public SessionEvents
{
    Q_OBJECT

public:
    using SessionEvents::SessionEvents;

    void post(const QString& name) { Q_EMIT occurred(name); }
    void postWake() { Q_EMIT woke(); }
    // Another session takes the seat (false) or this one gets it back (true), as logind reports it.
    void postSessionActive(bool active)
    {
        setSessionActive(active);
        if (!active)
            Q_EMIT occurred(sessionInactive());
    }
};

} // namespace Lumivane
