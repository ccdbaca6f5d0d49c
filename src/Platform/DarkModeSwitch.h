#pragma once

#include <QString>
#include <optional>

namespace Lumivane {

// The desktop's light or dark appearance. Every call blocks for a bounded time, so callers that must
// not wait run it off the main thread.
class DarkModeSwitch
{
public:
    struct Outcome
    {
        bool done = false;
        // Why it was not done.
        QString error;
    };

    virtual ~DarkModeSwitch() = default;

    // Whether the desktop prefers dark now; nothing when it does not say.
    virtual std::optional<bool> isDark() = 0;
    // Whether this desktop's appearance can be set at all.
    virtual bool canSet() = 0;
    virtual Outcome setDark(bool dark) = 0;
};

} // namespace Lumivane
