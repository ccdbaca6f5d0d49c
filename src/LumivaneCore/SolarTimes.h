#pragma once

#include "Decoded.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QTimeZone>
#include <optional>

namespace Lumivane {

// A place on Earth, and the times at which the sun rises and sets there.
//
// The times come from the classic almanac approximation (zenith 90.833 degrees, accurate to a minute
// or two), truncated to the whole minute. A day belongs to the time zone the caller gives: the result
// is the event that falls on that local day, whatever UTC date it has.
class SolarTimes
{
public:
    // Degrees, north and east positive.
    constexpr SolarTimes(double latitude, double longitude)
        : m_latitude(latitude)
        , m_longitude(longitude)
    { }

    constexpr double latitude() const { return m_latitude; }
    constexpr double longitude() const { return m_longitude; }

    // Sunrise or sunset on the local day (in `zone`) that holds `on`, in UTC; nothing when the sun does
    // not rise or set that day (polar day and night).
    std::optional<QDateTime> sunrise(const QDateTime& on, const QTimeZone& zone) const;
    std::optional<QDateTime> sunset(const QDateTime& on, const QTimeZone& zone) const;
    // The same for a local day given as a date.
    std::optional<QDateTime> sunrise(QDate localDay, const QTimeZone& zone) const;
    std::optional<QDateTime> sunset(QDate localDay, const QTimeZone& zone) const;

    // JSON: {"latitude": number, "longitude": number}, both required.
    QJsonObject toJson() const;
    static Decoded<SolarTimes> fromJson(const QJsonValue& value);

    friend constexpr bool operator==(const SolarTimes&, const SolarTimes&) = default;

private:
    std::optional<QDateTime> solarEvent(QDate localDay, bool rising, const QTimeZone& zone) const;

    double m_latitude;
    double m_longitude;
};

} // namespace Lumivane
