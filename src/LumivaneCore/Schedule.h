#pragma once

#include "Decoded.h"
#include "SolarTimes.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <optional>
#include <set>

namespace Lumivane {

// Applies one preset at a clock time, or at sunrise or sunset with an offset, on chosen weekdays.
struct Schedule
{
    // When in the day a schedule fires.
    class Trigger
    {
    public:
        enum class Kind
        {
            time,
            sunrise,
            sunset,
        };

        // Midnight.
        constexpr Trigger() = default;

        // Minutes after local midnight, 0 to 1439.
        static constexpr Trigger time(int minutes) { return { Kind::time, minutes }; }
        // Minutes after the event; negative is before.
        static constexpr Trigger sunrise(int offsetMinutes) { return { Kind::sunrise, offsetMinutes }; }
        static constexpr Trigger sunset(int offsetMinutes) { return { Kind::sunset, offsetMinutes }; }

        constexpr Kind kind() const { return m_kind; }
        // The payload: minutes for a clock time, the offset for sunrise and sunset.
        constexpr int minutes() const { return m_value; }
        constexpr int offsetMinutes() const { return m_value; }

        // On a 12-hour clock whatever the locale: "7:15 AM", "At sunrise", "20 minutes after sunset". Kept
        // for the diagnostics events, which read the same on every machine.
        QString label() const;
        // As the user reads it: a clock time as `locale` writes times ("7:15 AM", "07:15"), an offset
        // from the sun as label() words it.
        QString label(const QLocale& locale) const;
        // The kind's name as the JSON writes it: "time", "sunrise" or "sunset".
        static QString kindKey(Kind kind);

        // JSON: an object with exactly one member, {"time": {"minutes": n}}, {"sunrise": {"offsetMinutes":
        // n}} or {"sunset": {"offsetMinutes": n}}.
        QJsonObject toJson() const;
        static Decoded<Trigger> fromJson(const QJsonValue& value);

        friend constexpr bool operator==(const Trigger&, const Trigger&) = default;

    private:
        constexpr Trigger(Kind kind, int value)
            : m_kind(kind)
            , m_value(value)
        { }

        Kind m_kind = Kind::time;
        int m_value = 0;
    };

    QUuid id;
    bool enabled = true;
    QUuid presetID;
    Trigger trigger;
    // Calendar weekday numbers, 1 = Sunday to 7 = Saturday; empty means every day.
    std::set<int> weekdays;

    // The weekday number of a date as stored in weekdays. Qt counts Monday = 1 to Sunday = 7; this is
    // the one place that turns one into the other.
    static int weekdayNumber(QDate date);

    // The next time the schedule fires strictly after `after`, looking at most a week ahead; days run
    // in `zone`. Sunrise and sunset triggers need `solar`; their weekdays are those of the event's day,
    // also when the offset carries the firing into another day.
    std::optional<QDateTime> nextFire(
        const QDateTime& after, const QTimeZone& zone, const std::optional<SolarTimes>& solar) const;

    // JSON: "id", "enabled", "presetID", "trigger" and "weekdays", all required.
    QJsonObject toJson() const;
    static Decoded<Schedule> fromJson(const QJsonValue& value);

    friend bool operator==(const Schedule&, const Schedule&) = default;
};

} // namespace Lumivane
