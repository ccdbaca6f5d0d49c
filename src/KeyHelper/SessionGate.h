#pragma once

#include <optional>

namespace Lumivane {

// Whether the session of the key helper's caller may be served, as the system's login manager says: a
// local session of the caller's own, at the seat of the keyboards, and the one in front of it.
class SessionGate
{
public:
    virtual ~SessionGate() = default;

    // True while the caller's own session is a local one at the keyboards' seat and that seat's active
    // one; none when the caller has no session of its own or the login manager cannot be asked.
    virtual std::optional<bool> isActive() = 0;
    // Readable when isActive() may have changed; -1 when it never changes.
    virtual int changesFd() = 0;
    // Takes what made changesFd() readable, and any change read while isActive() waited for its answer,
    // which leaves changesFd() as it was. True when isActive() may have changed since the last call.
    virtual bool consumeChanges() = 0;
};

} // namespace Lumivane
