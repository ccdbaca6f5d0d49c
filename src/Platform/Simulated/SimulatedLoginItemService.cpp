/*
 * Answers login-item requests from scripted fields instead of a desktop. Registering and
 * unregistering move m_state unless a refusal is set, and the setters choose that outcome
 * beforehand. One mutex guards the fields, so a test can script them from another thread.
 */
#include "SimulatedLoginItemService.h"

namespace Lumivane {

LoginItemService::State SimulatedLoginItemService::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

QUrl SimulatedLoginItemService::settingsUrl() const
{
    return QUrl(QStringLiteral("file:///simulated/autostart"));
}

std::optional<QString> SimulatedLoginItemService::registerApplication()
{
    std::lock_guard lock(m_mutex);
    // Counted before the refusal is looked at, so refused requests show in requests() too.
    ++m_requests;
    if (m_refusal)
        return m_refusal;
    // The flag is read only at this moment; clearing it later leaves a waiting registration as
    // RequiresApproval.
    m_state = m_approvalNeeded ? State::RequiresApproval : State::Registered;
    return std::nullopt;
}

std::optional<QString> SimulatedLoginItemService::unregisterApplication()
{
    std::lock_guard lock(m_mutex);
    ++m_requests;
    if (m_refusal)
        return m_refusal;
    m_state = State::NotRegistered;
    return std::nullopt;
}

void SimulatedLoginItemService::setState(State state)
{
    std::lock_guard lock(m_mutex);
    m_state = state;
}

void SimulatedLoginItemService::setApprovalNeeded(bool needed)
{
    std::lock_guard lock(m_mutex);
    m_approvalNeeded = needed;
}

void SimulatedLoginItemService::setRefusal(std::optional<QString> error)
{
    std::lock_guard lock(m_mutex);
    m_refusal = std::move(error);
}

int SimulatedLoginItemService::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

} // namespace Lumivane
