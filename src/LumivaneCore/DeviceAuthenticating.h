#pragma once

#include "DeviceAuthResult.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace Lumivane {

// An owner check: the person at the machine proves that they own it.
class DeviceAuthenticating
{
public:
    virtual ~DeviceAuthenticating() = default;

    // Why no owner check is possible here, to show the user; nothing when one is.
    virtual std::optional<QString> unavailableReason() = 0;
    // Why every check here fails without asking anyone, to show the user; nothing when one can pass.
    virtual std::optional<QString> refusalReason() { return std::nullopt; }
    // Runs one check; `reason` says what it is for, as the system's prompt shows it.
    virtual QCoro::Task<DeviceAuthResult> authenticate(QString reason) = 0;
};

} // namespace Lumivane
