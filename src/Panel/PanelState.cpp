/*
 * Counts each showing and hiding, so that a late refresh can be told from the current one, and
 * signals only real changes.
 */
#include "PanelState.h"

#include "PanelNotices.h"

namespace Lumivane {

PanelState::PanelState(bool keysGranted, QObject* parent)
    : QObject(parent)
    , m_keysGranted(keysGranted)
{ }

quint64 PanelState::showing()
{
    m_shown = true;
    return ++m_showing;
}

void PanelState::hiding()
{
    m_shown = false;
    ++m_showing;
}

void PanelState::refreshFinished(quint64 showing)
{
    // Opened as 1, closed as 2 and reopened as 3, the panel ignores the refresh that reports 1.
    if (!m_shown || showing != m_showing || !m_applied)
        return;
    m_applied.reset();
    Q_EMIT appliedChanged();
}

void PanelState::tapped(const QUuid& preset)
{
    if (m_applied == preset)
        return;
    m_applied = preset;
    Q_EMIT appliedChanged();
}

void PanelState::grantRead(bool granted)
{
    const PanelNotices::GrantCheck check = PanelNotices::checkGrant(m_keysGranted, granted);
    if (!check.store)
        return;
    // Stored before the signals, so that their slots read the new value.
    m_keysGranted = granted;
    Q_EMIT keysGrantedChanged();
    if (check.announce)
        Q_EMIT grantArrived();
}

} // namespace Lumivane
