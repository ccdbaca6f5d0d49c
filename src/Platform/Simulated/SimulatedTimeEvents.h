#pragma once

#include "TimeEvents.h"

namespace Lumivane {

// Time changes that a test or a scenario posts by hand.
class SimulatedTimeEvents final : public TimeEvents
{
    Q_OBJECT

public:
    using TimeEvents::TimeEvents;

    void post(const QString& name) { Q_EMIT changed(name); }
};

} // namespace Lumivane
