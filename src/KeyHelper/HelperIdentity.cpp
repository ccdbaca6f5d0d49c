#include "HelperIdentity.h"

#include <csignal>
#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace Lumivane {

std::optional<HelperIdentity> HelperIdentity::ofAccount(const char* name, AccountLookup lookup)
{
    const passwd* account = lookup(name);
    if (!account || account->pw_uid == 0 || account->pw_gid == 0)
        return std::nullopt;
    return HelperIdentity(account->pw_uid, account->pw_gid);
}

bool HelperIdentity::assume() const
{
    // Groups first: once the user id is dropped they can no longer be changed.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(m_gid, m_gid, m_gid) != 0
        || ::setresuid(m_uid, m_uid, m_uid) != 0 || !isHeld() || ::getgroups(0, nullptr) != 0)
        return false;
    // The kernel already makes a process that changed its ids undumpable unless the machine says
    // otherwise; this holds whatever it says.
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        return false;
    // The caller shares the helper's terminal: Ctrl+Z or a background read or write would otherwise
    // stop it with the keyboards held.
    for (const int stop : { SIGTSTP, SIGTTIN, SIGTTOU }) {
        if (::signal(stop, SIG_IGN) == SIG_ERR)
            return false;
    }
    return true;
}

bool HelperIdentity::isHeld() const
{
    uid_t real = 0, effective = 0, saved = 0;
    gid_t realGroup = 0, effectiveGroup = 0, savedGroup = 0;
    return ::getresuid(&real, &effective, &saved) == 0
        && ::getresgid(&realGroup, &effectiveGroup, &savedGroup) == 0 && real == m_uid && effective == m_uid
        && saved == m_uid && realGroup == m_gid && effectiveGroup == m_gid && savedGroup == m_gid;
}

} // namespace Lumivane
