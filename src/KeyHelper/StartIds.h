#pragma once

#include <optional>
#include <sys/types.h>

namespace Lumivane {

// The user and group ids the key helper was started with, and what they ask of it.
struct StartIds
{
    // What the start asks of the helper.
    enum class Role
    {
        // A plain run, no id raised, or one by root itself: it goes on as its caller.
        caller,
        // Set-user-id root, started by another user: it becomes its account before anything else.
        account,
        // Any other set of ids, as a file made set-group-id only or set-user-id to another user: it
        // serves no one.
        refuse,
    };

    uid_t realUser = 0;
    uid_t effectiveUser = 0;
    uid_t savedUser = 0;
    gid_t realGroup = 0;
    gid_t effectiveGroup = 0;
    gid_t savedGroup = 0;

    // The process's own; none when they cannot be read.
    static std::optional<StartIds> current();
    Role role() const;
};

} // namespace Lumivane
