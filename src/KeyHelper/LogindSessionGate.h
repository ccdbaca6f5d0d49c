#pragma once

#include "SessionGate.h"

#include <string>
#include <sys/types.h>

struct sd_bus;
struct sd_bus_slot;

namespace Lumivane {

// Asks logind on the system bus about the session this process belongs to, which the program that
// started it shares. A session of another user than the caller's counts as none. A session without a
// seat (one over SSH or a remote desktop, which logind calls active all the same), a remote one, or one at
// another seat than the keyboards' is never in front: its user is not the one at those keyboards. The bus
// is the system's own: a program with more rights than its caller takes no bus address from the caller's
// environment.
class LogindSessionGate final : public SessionGate
{
public:
    // `caller` is the user the helper serves, noted before it took ids of its own.
    explicit LogindSessionGate(uid_t caller);
    ~LogindSessionGate() override;

    LogindSessionGate(const LogindSessionGate&) = delete;
    LogindSessionGate& operator=(const LogindSessionGate&) = delete;

    std::optional<bool> isActive() override;
    int changesFd() override;
    bool consumeChanges() override;

private:
    void close();

    const uid_t m_caller;
    sd_bus* m_bus = nullptr;
    sd_bus_slot* m_changes = nullptr;
    std::string m_session;
    bool m_changed = false;
};

} // namespace Lumivane
