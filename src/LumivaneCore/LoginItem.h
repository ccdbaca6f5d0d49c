#pragma once

#include <QUrl>
#include <stdexcept>

namespace Lumivane {

class Platform;

// Starting the application when the user logs in.
namespace LoginItem {

enum class Status
{
    // Registered: the application will start at login.
    enabled,
    // Not registered, or the service does not find the application.
    disabled,
    // Registered, but the user has to allow it in the desktop's settings.
    blockedBySystem,
};

constexpr bool isOn(Status status)
{
    return status == Status::enabled;
}

// The service refused a change; what() is its own text.
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

Status status(Platform& platform);
// Registers (true) or unregisters (false) the application, unless it already is; records
// "login-item" when it changed. Throws Error when the service refuses.
void set(Platform& platform, bool on);
// Where the user sees the applications that start at login.
QUrl systemSettingsURL(Platform& platform);

} // namespace LoginItem

} // namespace Lumivane
