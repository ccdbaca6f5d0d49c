#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace Lumivane {

// The desktop's service that starts applications when the user logs in.
class LoginItemService
{
public:
    enum class State
    {
        Registered,
        // Registered, but the user has to allow it in the desktop's settings.
        RequiresApproval,
        NotRegistered,
        NotFound,
    };

    virtual ~LoginItemService() = default;

    virtual State state() const = 0;
    // Where the user looks after the applications that start at login.
    virtual QUrl settingsUrl() const = 0;
    // Each gives the service's error text when it refuses, none on success.
    virtual std::optional<QString> registerApplication() = 0;
    virtual std::optional<QString> unregisterApplication() = 0;
};

} // namespace Lumivane
