#pragma once

#include "DeviceAuthenticating.h"
#include "Platform/RootInstall.h"

#include <QHash>

namespace Lumivane {

class OwnerCheck;

// The owner check of the machine's own account, through the platform's prompt. Each reason has an
// action of its own, whose message is what the prompt shows; a reason without one fails unasked.
class OwnerAuthenticator final : public DeviceAuthenticating
{
public:
    // What an unavailable check tells the user.
    static QString noPassword();
    // Why no check can be made by a process that runs as root; such a check fails, the lock stays shut.
    static QString runsAsRoot();
    // Why no check can be made while the system does not know the actions; how to install `file`, from
    // a copy shown first unless only root can change it where it is.
    static QString actionsMissing(const QString& file);
    static QString actionsMissing(const RootInstall::Source& file);
    // Why no check can be made while nothing in the session shows the prompt.
    static QString noAgent();
    // Why no check can be made by a process without a system bus.
    static QString noSystemBus();
    // Why no check can be made while polkit does not answer.
    static QString noAuthority();

    // `actions` maps each reason to the platform's action for it.
    OwnerAuthenticator(OwnerCheck& check, QHash<QString, QString> actions);

    std::optional<QString> unavailableReason() override;
    std::optional<QString> refusalReason() override;
    QCoro::Task<DeviceAuthResult> authenticate(QString reason) override;

private:
    OwnerCheck& m_check;
    const QHash<QString, QString> m_actions;
};

} // namespace Lumivane
