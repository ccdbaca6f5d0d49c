#pragma once

#include <optional>

namespace Lumivane {

// Whether the session of the key helper's caller is the one in front of its seat, as the system's
// login manager says.
class SessionGate
{
public:
    virtual ~SessionGate() = default;

    // True while the caller's own session is its seat's active one; none when the caller has no session
    // of its own or the login manager cannot be asked.
    virtual std::optional<bool> isActive() = 0;
    // Readable when isActive() may have changed; -1 when it never changes.
    virtual int changesFd() = 0;
    // Takes what made changesFd() readable, and any change read while isActive() waited for its answer,
    // which leaves changesFd() as it was. True when isActive() may have changed since the last call.
    virtual bool consumeChanges() = 0;
};

} // namespace Lumivane
