/*
 * Reports and changes whether the application starts at login, through the platform's login item
 * service. The service's four states become three for the caller, and a change is recorded only
 * once the service has accepted it.
 */
#include "LoginItem.h"

#include "FlightRecorder.h"
#include "Platform/LoginItemService.h"
#include "Platform/Platform.h"

namespace Lumivane {

LoginItem::Status LoginItem::status(Platform& platform)
{
    switch (platform.loginItems().state()) {
    case LoginItemService::State::Registered:
        return Status::enabled;
    case LoginItemService::State::RequiresApproval:
        return Status::blockedBySystem;
    case LoginItemService::State::NotRegistered:
    case LoginItemService::State::NotFound:
        break;
    }
    return Status::disabled;
}

void LoginItem::set(Platform& platform, bool on)
{
    LoginItemService& service = platform.loginItems();
    const LoginItemService::State state = service.state();
    // Only these two exact matches return early. Turning off in the NotFound or RequiresApproval
    // state still asks the service to unregister, and a refusal then reaches the caller as an
    // Error.
    if ((on && state == LoginItemService::State::Registered)
        || (!on && state == LoginItemService::State::NotRegistered))
        return;
    // Turning on while approval is needed registers again, which the user's allowing amounts to.
    if (const auto refusal = on ? service.registerApplication() : service.unregisterApplication())
        throw Error(refusal->toStdString());
    FlightRecorder::shared().record(QStringLiteral("login-item"),
        { { QStringLiteral("enabled"), on ? QStringLiteral("true") : QStringLiteral("false") } });
}

QUrl LoginItem::systemSettingsURL(Platform& platform)
{
    return platform.loginItems().settingsUrl();
}

} // namespace Lumivane
