#pragma once

#include <QCoroTask>
#include <QString>

namespace Lumivane {

// Asks the person at the machine to prove that they own the account the process runs under, through
// the system's own prompt. Used on the main thread.
class OwnerCheck
{
public:
    enum class Outcome
    {
        // The owner proved who they are.
        confirmed,
        // The check ran and did not confirm: a wrong answer, the system refused, it did not answer in
        // time, or its reply made no sense.
        failed,
        // The person dismissed the prompt.
        dismissed,
        // The account has no password, so there is nothing the owner could prove who they are with.
        impossible,
        // The system does not know the action: its file is not installed.
        actionMissing,
        // Nothing in the session can show the prompt: no authentication agent runs.
        noAgent,
        // The process has no system bus to ask on.
        noSystemBus,
        // Nothing on the system bus answers for the system's authority: polkit does not run.
        noAuthority,
    };

    virtual ~OwnerCheck() = default;

    // The account has no password. A short look-up that blocks; false whenever it cannot be told.
    virtual bool ownerHasNoPassword() = 0;
    // The process runs as the superuser, whom the system lets through without asking anyone: no check
    // can prove who sits at the machine.
    virtual bool runsAsSuperuser() const = 0;
    // Asks the owner to confirm the action (an id the system knows, which names what the prompt says).
    // Waits as long as the person takes, within a bound, without blocking the event loop.
    virtual QCoro::Task<Outcome> confirm(QString action) = 0;
    // The file that installs the actions, for the user to install it.
    virtual QString actionsFile() const = 0;
};

} // namespace Lumivane
