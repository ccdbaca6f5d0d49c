#pragma once

#include "SessionGate.h"

#include <string>
#include <sys/types.h>

struct sd_bus;
struct sd_bus_slot;

namespace Lumivane {

// Asks logind on the system bus about the session this process belongs to, which the program that
// started it shares. A session of another user than `caller` counts as none. The bus is the system's own: a
// program with more rights than its caller takes no bus address from the caller's environment.
class LogindSessionGate final : public SessionGate
{
public:
    explicit LogindSessionGate(uid_t caller);
    ~LogindSessionGate() override;

    LogindSessionGate(const LogindSessionGate&) = delete;
    LogindSessionGate& operator=(const LogindSessionGate&) = delete;

    std::optional<bool> isActive() override;
    int changesFd() override;
    bool consumeChanges() override;

private:
    void close();

    sd_bus* m_bus = nullptr;
    sd_bus_slot* m_changes = nullptr;
    std::string m_session;
    bool m_changed = false;
};

} // namespace Lumivane
