#pragma once

#include "LoginItemService.h"

#include <mutex>

namespace Lumivane {

// A login-item service whose state a test sets and whose refusals it scripts.
class SimulatedLoginItemService final : public LoginItemService
{
public:
    State state() const override;
    QUrl settingsUrl() const override;
    std::optional<QString> registerApplication() override;
    std::optional<QString> unregisterApplication() override;

    void setState(State state);
    // While set, a registration waits for the user's approval, as a desktop that holds it back does.
    void setApprovalNeeded(bool needed);
    // The error text every request answers with from now on; none: requests succeed.
    void setRefusal(std::optional<QString> error);
    int requests() const;

private:
    mutable std::mutex m_mutex;
    State m_state = State::NotRegistered;
    std::optional<QString> m_refusal;
    bool m_approvalNeeded = false;
    int m_requests = 0;
};

} // namespace Lumivane
