#include "SessionEvents.h"

namespace Lumivane {

SessionEvents::SessionEvents(QObject* parent)
    : QObject(parent)
{ }

SessionEvents::~SessionEvents() = default;

} // namespace Lumivane
