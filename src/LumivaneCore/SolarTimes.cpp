/*
 * Computes sunrise and sunset for a latitude and longitude. The four public overloads end in
 * solarEvent(): those that take an instant first reduce it to a local date. solarEvent() estimates
 * the time of the event, derives the sun's position and hour angle from it, converts the result to
 * a UTC time of day and finally shifts it onto the local day asked for. The coordinates are the
 * only state.
 */
#include "SolarTimes.h"

#include "JSONObjectReader.h"

#include <cmath>
#include <numbers>

namespace Lumivane {

namespace {

constexpr double radiansPerDegree = std::numbers::pi / 180;
// cos(90.833 degrees): the sun's centre below the horizon by refraction and its own radius.
constexpr double cosZenith = -0.01453808050249674;
constexpr qint64 secondsPerDay = 86400;

// The formulas below work in degrees and the standard functions in radians, so these helpers
// convert at each call.
double sinDegrees(double degrees)
{
    return std::sin(degrees * radiansPerDegree);
}
double cosDegrees(double degrees)
{
    return std::cos(degrees * radiansPerDegree);
}
double tanDegrees(double degrees)
{
    return std::tan(degrees * radiansPerDegree);
}
double asinDegrees(double value)
{
    return std::asin(value) / radiansPerDegree;
}
double acosDegrees(double value)
{
    return std::acos(value) / radiansPerDegree;
}
double atanDegrees(double value)
{
    return std::atan(value) / radiansPerDegree;
}

// The floating remainder raised into 0 ..< modulus.
double reduced(double value, double modulus)
{
    // fmod keeps the sign of its first argument: -30 with modulus 360 stays -30 and is raised to
    // 330.
    const double remainder = std::fmod(value, modulus);
    return remainder < 0 ? remainder + modulus : remainder;
}

QDate localDate(const QDateTime& instant, const QTimeZone& zone)
{
    return instant.toTimeZone(zone).date();
}

} // namespace

// The instant only picks the day: 23:30 UTC on 1 June already means 2 June in a zone at +2.
std::optional<QDateTime> SolarTimes::sunrise(const QDateTime& on, const QTimeZone& zone) const
{
    if (!on.isValid())
        return std::nullopt;
    return solarEvent(localDate(on, zone), true, zone);
}

std::optional<QDateTime> SolarTimes::sunset(const QDateTime& on, const QTimeZone& zone) const
{
    if (!on.isValid())
        return std::nullopt;
    return solarEvent(localDate(on, zone), false, zone);
}

std::optional<QDateTime> SolarTimes::sunrise(QDate localDay, const QTimeZone& zone) const
{
    return solarEvent(localDay, true, zone);
}

std::optional<QDateTime> SolarTimes::sunset(QDate localDay, const QTimeZone& zone) const
{
    return solarEvent(localDay, false, zone);
}

std::optional<QDateTime> SolarTimes::solarEvent(QDate localDay, bool rising, const QTimeZone& zone) const
{
    if (!localDay.isValid() || !zone.isValid())
        return std::nullopt;
    const int dayOfYear = localDay.dayOfYear();
    if (dayOfYear <= 0)
        return std::nullopt;

    // The Earth turns 15 degrees an hour, so 30 degrees east is 2 hours ahead.
    const double lngHour = m_longitude / 15;
    // A first guess in days, with sunrise at 6 and sunset at 18 local solar time. Sunrise on day
    // 100 at 30 degrees east gives 100 + (6 - 2) / 24, or 100.17.
    const double t = dayOfYear + ((rising ? 6 : 18) - lngHour) / 24;
    const double meanAnomaly = 0.9856 * t - 3.289;
    const double trueLongitude = reduced(
        meanAnomaly + 1.916 * sinDegrees(meanAnomaly) + 0.02 * sinDegrees(2 * meanAnomaly) + 282.634, 360);

    const double sinDeclination = 0.39782 * sinDegrees(trueLongitude);
    const double cosDeclination = cosDegrees(asinDegrees(sinDeclination));
    // Close to a pole the divisor nears 0 and the quotient can leave the range of a cosine. The
    // negated test below catches that, and NaN too, before acosDegrees() is called.
    const double cosHourAngle
        = (cosZenith - sinDegrees(m_latitude) * sinDeclination) / (cosDegrees(m_latitude) * cosDeclination);
    // Above 1 the sun stays below the horizon all day, below -1 above it.
    if (!(cosHourAngle >= -1 && cosHourAngle <= 1))
        return std::nullopt;

    double rightAscension = reduced(atanDegrees(0.91764 * tanDegrees(trueLongitude)), 360);
    // The arctangent loses the quadrant, so the angle is moved into that of the true longitude. At
    // longitude 100 it comes out as 280.9, and adding 90 - 270 makes it 100.9.
    rightAscension += std::floor(trueLongitude / 90) * 90 - std::floor(rightAscension / 90) * 90;

    // The arccosine covers the setting side, 0 to 180 degrees. Sunrise is its mirror image: 90
    // becomes 270.
    double hourAngle = acosDegrees(cosHourAngle);
    if (rising)
        hourAngle = 360 - hourAngle;

    // Degrees become hours, and taking off the longitude's hours turns local time into UTC.
    const double universalHours
        = reduced(hourAngle / 15 + rightAscension / 15 - 0.06571 * t - 6.622 - lngHour, 24);
    // Truncated, not rounded: 4.76 hours is 4:45.
    const auto hour = static_cast<qint64>(universalHours);
    const auto minute = static_cast<qint64>((universalHours - std::floor(universalHours)) * 60);

    QDateTime event = QDateTime(localDay, QTime(0, 0), QTimeZone::utc()).addSecs(hour * 3600 + minute * 60);
    if (!event.isValid())
        return std::nullopt;

    // The UTC date was the local one; an event that falls on the neighbouring local day is moved by a
    // day to the local day asked for.
    const QDate eventDay = localDate(event, zone);
    // In a zone at +9, sunrise at 04:30 on 10 June is 19:30 UTC. Placed on 10 June UTC it would be
    // 04:30 on 11 June there, so it goes back a day.
    if (eventDay < localDay)
        event = event.addSecs(secondsPerDay);
    else if (eventDay > localDay)
        event = event.addSecs(-secondsPerDay);
    return event;
}

QJsonObject SolarTimes::toJson() const
{
    return QJsonObject {
        { QStringLiteral("latitude"), m_latitude },
        { QStringLiteral("longitude"), m_longitude },
    };
}

Decoded<SolarTimes> SolarTimes::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return DecodeError { {}, QStringLiteral("expected an object") };
    JSONObjectReader reader(value.toObject());
    const double latitude = reader.required(QStringLiteral("latitude"), JSONRead::number);
    const double longitude = reader.required(QStringLiteral("longitude"), JSONRead::number);
    // The object is built from both numbers before finish() decides whether they were read
    // properly.
    return reader.finish(SolarTimes(latitude, longitude));
}

} // namespace Lumivane
