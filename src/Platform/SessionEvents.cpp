/*
 * Stores the session's active state before signalling a change, so slots read the new value;
 * repeated reports stay silent.
 */
#include "SessionEvents.h"

namespace Lumivane {

SessionEvents::SessionEvents(QObject* parent)
    : QObject(parent)
{ }

SessionEvents::~SessionEvents() = default;

void SessionEvents::setSessionActive(bool active)
{
    if (active == m_sessionActive)
        return;
    m_sessionActive = active;
    Q_EMIT sessionActiveChanged(active);
}

} // namespace Lumivane
