#pragma once

#include "OwnerCheck.h"

#include <QByteArray>
#include <QDBusConnection>
#include <chrono>
#include <optional>
#include <sys/types.h>

namespace Lumivane {

// The owner check through polkit on the system bus: CheckAuthorization of an action whose default is
// authenticate-as-self, for this very process, with the user's authentication agent showing the prompt.
// Only a plain "authorised" confirms. No system bus, no polkit on it, an action polkit does not list and
// a session without an agent are told apart, since nobody could have been asked; any other error, a
// timeout or a reply that makes no sense fail. Whether the account has a password at all comes from
// AccountsService. polkit lets the superuser through without a prompt, so as root every check fails unasked.
class PolkitOwnerCheck final : public OwnerCheck
{
public:
    // promptTimeout bounds the wait for the person at the prompt; callTimeout bounds the short look-ups.
    // account is the user the checks are for: the process's own unless given.
    PolkitOwnerCheck(QDBusConnection systemBus, std::chrono::milliseconds promptTimeout,
        std::chrono::milliseconds callTimeout, std::optional<uid_t> account = std::nullopt);

    bool ownerHasNoPassword() override;
    bool runsAsSuperuser() const override;
    QCoro::Task<Outcome> confirm(QString action) override;
    // The installed policy file, else the one in the install's data folder.
    QString actionsFile() const override;

    // A process's start time in clock ticks since boot, field 22 of its /proc/<pid>/stat line.
    static std::optional<quint64> startTime(const QByteArray& statLine);

private:
    QCoro::Task<bool> lookUpNoPassword();
    // Whether polkit lists the action; none when it cannot be told.
    QCoro::Task<std::optional<bool>> lookUpAction(QString action);

    QDBusConnection m_bus;
    std::chrono::milliseconds m_promptTimeout;
    std::chrono::milliseconds m_callTimeout;
    uid_t m_account;
};

} // namespace Lumivane
