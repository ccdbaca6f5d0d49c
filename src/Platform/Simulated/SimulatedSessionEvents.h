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
};

} // namespace Lumivane
