#pragma once

#include <optional>
#include <pwd.h>
#include <sys/types.h>

namespace Lumivane {

// The account the key helper runs as once installed set-user-id root, so that the user who started it
// can neither signal, stop nor trace it: their only lever is the socket.
class HelperIdentity
{
public:
    // How an account is looked up by name, as getpwnam() does.
    using AccountLookup = passwd* (*)(const char* name);

    // The account's user and primary group; nothing when the name is unknown, or its user or group is
    // root's.
    static std::optional<HelperIdentity> ofAccount(const char* name, AccountLookup lookup = ::getpwnam);

    constexpr HelperIdentity(uid_t uid, gid_t gid)
        : m_uid(uid)
        , m_gid(gid)
    { }

    uid_t uid() const { return m_uid; }
    gid_t gid() const { return m_gid; }

    // Becomes the account for good: no supplementary groups, every user and group id the account's,
    // no core dumps or tracing by the user who started it, and the terminal's stop signals ignored.
    // False when any step failed; the process must then end without opening anything.
    bool assume() const;
    // True when the real, effective and saved ids are all the account's.
    bool isHeld() const;

private:
    uid_t m_uid;
    gid_t m_gid;
};

} // namespace Lumivane
