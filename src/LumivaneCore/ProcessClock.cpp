/*
 * Hands out one shared SystemClock, built on the first call.
 */
#include "ProcessClock.h"

#include "Platform/Linux/SystemClock.h"

namespace Lumivane {

const Clock& processClock()
{
    static const SystemClock clock;
    return clock;
}

} // namespace Lumivane
