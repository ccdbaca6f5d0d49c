/*
 * Hands the parent to QObject and defines the destructor out of line.
 */
#include "TimeEvents.h"

namespace Lumivane {

TimeEvents::TimeEvents(QObject* parent)
    : QObject(parent)
{ }

TimeEvents::~TimeEvents() = default;

} // namespace Lumivane
