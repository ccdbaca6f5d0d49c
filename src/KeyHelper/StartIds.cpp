#include "StartIds.h"

#include <unistd.h>

namespace Lumivane {

std::optional<StartIds> StartIds::current()
{
    StartIds ids;
    if (::getresuid(&ids.realUser, &ids.effectiveUser, &ids.savedUser) != 0
        || ::getresgid(&ids.realGroup, &ids.effectiveGroup, &ids.savedGroup) != 0)
        return std::nullopt;
    return ids;
}

StartIds::Role StartIds::role() const
{
    const bool usersEqual = realUser == effectiveUser && effectiveUser == savedUser;
    const bool groupsEqual = realGroup == effectiveGroup && effectiveGroup == savedGroup;
    // Root has every right already; what its group ids say changes nothing.
    if (usersEqual && realUser == 0)
        return Role::caller;
    if (usersEqual && groupsEqual)
        return Role::caller;
    // The installed mode: root's by the set-user-id bit, whatever the set-group-id bit gave, all of it
    // given up for the account's ids.
    if (realUser != 0 && effectiveUser == 0 && savedUser == 0)
        return Role::account;
    return Role::refuse;
}

} // namespace Lumivane
