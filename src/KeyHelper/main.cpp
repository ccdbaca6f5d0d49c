// The key helper: the one program that opens the keyboards and /dev/uinput, for the program that started
// it, over the socket it was given as standard input. It takes no arguments and reads nothing else from
// its caller. Installed set-user-id root, it first becomes an account of its own, so that the socket is
// its caller's only lever over it.

#include "EvdevKeyDevices.h"
#include "HelperIdentity.h"
#include "KeyHelper.h"
#include "LogindSessionGate.h"
#include "SilentOutputs.h"
#include "StartIds.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

enum ExitStatus
{
    served = 0,
    badStart = 2,
    refused = 3,
    failed = Lumivane::SilentOutputs::failedStatus,
};

// Standard input is a socket of the caller's own user, of the kind the protocol needs.
bool isCallersSocket(int fd, uid_t caller)
{
    int type = 0;
    socklen_t length = sizeof(type);
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_SEQPACKET)
        return false;
    ucred peer {};
    length = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == caller;
}

// Records of the caller's still unread when the helper ends would make the kernel reset the connection,
// and the caller's next read fail before it reads the last report: they are taken first. The helper
// never waits for the caller here, so a caller that keeps its end open keeps no helper alive.
void takeUnreadRecords(int fd)
{
    for (;;) {
        char record[16];
        const ssize_t got = ::recv(fd, record, sizeof(record), MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EINTR))
            return;
    }
}

// Started set-user-id root by another user, the helper becomes its account; a plain run, or one by root
// itself, has no one to be shielded from and goes on as its caller. Any other ids serve no one.
bool takeOwnIdentity()
{
    const auto ids = Lumivane::StartIds::current();
    if (!ids)
        return false;
    switch (ids->role()) {
    case Lumivane::StartIds::Role::caller:
        return true;
    case Lumivane::StartIds::Role::refuse:
        return false;
    case Lumivane::StartIds::Role::account:
        break;
    }
    const auto identity = Lumivane::HelperIdentity::ofAccount(LUMIVANE_KEY_HELPER_ACCOUNT);
    return identity && identity->assume();
}

ExitStatus serve(uid_t caller)
{
    Lumivane::LogindSessionGate session(caller);
    Lumivane::EvdevKeyDevices devices;
    Lumivane::KeyHelper helper(devices, session, STDIN_FILENO);
    switch (helper.run()) {
    case Lumivane::KeyHelper::Outcome::callerGone:
        return served;
    case Lumivane::KeyHelper::Outcome::refused:
        return refused;
    case Lumivane::KeyHelper::Outcome::failed:
        return failed;
    }
    return failed;
}

} // namespace

int main(int argc, char**)
{
    const uid_t caller = ::getuid();
    if (argc != 1 || !isCallersSocket(STDIN_FILENO, caller) || !takeOwnIdentity()
        || !Lumivane::SilentOutputs::apply())
        return badStart;
    const ExitStatus status = serve(caller);
    takeUnreadRecords(STDIN_FILENO);
    return status;
}
