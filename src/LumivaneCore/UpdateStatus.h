#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace Lumivane {

// Whether a newer version is known.
struct UpdateAvailability
{
    enum class Kind
    {
        unknown,
        upToDate,
        available,
    };
    Kind kind = Kind::unknown;
    // The version on offer; empty unless available.
    QString version;

    static UpdateAvailability available(QString version) { return { Kind::available, std::move(version) }; }

    friend bool operator==(const UpdateAvailability&, const UpdateAvailability&) = default;
};

// The application's update state as the update controller last reported it.
struct UpdateStatus
{
    UpdateAvailability availability;
    bool checking = false;
    bool failed = false;
    std::optional<QDateTime> lastChecked;
    // This copy can update itself.
    bool canUpdate = false;

    friend bool operator==(const UpdateStatus&, const UpdateStatus&) = default;
};

} // namespace Lumivane
