/*
 * Feeds QML incubation from a zero-interval timer that starts when objects wait to be made and
 * stops once a slice leaves none.
 */
#include "IdleIncubation.h"

namespace Lumivane {

IdleIncubation::IdleIncubation(QObject* parent)
    : QObject(parent)
{
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &IdleIncubation::step);
}

void IdleIncubation::incubatingObjectCountChanged(int count)
{
    if (count > 0 && !m_turn.isActive())
        m_turn.start();
}

void IdleIncubation::step()
{
    incubateFor(int(slice.count()));
    if (incubatingObjectCount() == 0)
        m_turn.stop();
}

} // namespace Lumivane
