/*
 * Checks sunrise and sunset times worked out from a latitude and longitude. A table of places, a
 * sweep through one year, inputs without an answer and a trip through JSON each get a test. The
 * expected instants are in UTC, while the zone passed to a call decides which local day is meant.
 * An instant and the local date it falls on must lead to the same sunset.
 */
#include "LumivaneCore/SolarTimes.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

QDateTime utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

QTimeZone zone(const char* name)
{
    // Inside this body the local variable hides the function's name. An unknown name is reported
    // as a failure, but the invalid zone is still returned and the test runs on.
    const QTimeZone zone(name);
    EXPECT_TRUE(zone.isValid()) << name;
    return zone;
}

} // namespace

TEST(SolarTimes, SunriseAndSunsetTable)
{
    const struct
    {
        const char* place;
        SolarTimes location;
        QTimeZone zone;
        // Only its local date in the zone counts: 23:30 UTC on 20 June is already 01:30 on 21 June
        // at two hours ahead, so that row expects the events of the 21st.
        QDateTime on;
        // Empty when the sun does not cross the horizon that day, as in both Longyearbyen rows.
        std::optional<QDateTime> sunrise;
        std::optional<QDateTime> sunset;
    } cases[] = {
        { "Berlin, summer solstice", { 52.52, 13.405 }, zone("Europe/Berlin"), utc(2024, 6, 21, 10, 0),
            utc(2024, 6, 21, 2, 43), utc(2024, 6, 21, 19, 33) },
        { "Berlin at a fixed offset", { 52.52, 13.405 }, QTimeZone(2 * 3600), utc(2024, 6, 20, 23, 30),
            utc(2024, 6, 21, 2, 43), utc(2024, 6, 21, 19, 33) },
        // The sunset's UTC date is the next day: it is moved onto the local day asked for.
        { "San Francisco, summer solstice", { 37.7749, -122.4194 }, QTimeZone(-7 * 3600),
            utc(2024, 6, 21, 19, 0), utc(2024, 6, 21, 12, 48), utc(2024, 6, 22, 3, 35) },
        { "San Francisco, late local evening", { 37.7749, -122.4194 }, zone("America/Los_Angeles"),
            utc(2024, 6, 22, 6, 59), utc(2024, 6, 21, 12, 48), utc(2024, 6, 22, 3, 35) },
        { "Longyearbyen, midnight sun", { 78.22, 15.65 }, zone("Arctic/Longyearbyen"),
            utc(2024, 6, 21, 12, 0), std::nullopt, std::nullopt },
        { "Longyearbyen, polar night", { 78.22, 15.65 }, zone("Arctic/Longyearbyen"),
            utc(2024, 12, 21, 12, 0), std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.location.sunrise(c.on, c.zone), c.sunrise) << c.place;
        EXPECT_EQ(c.location.sunset(c.on, c.zone), c.sunset) << c.place;
        EXPECT_EQ(c.location.sunset(c.on.toTimeZone(c.zone).date(), c.zone), c.sunset) << c.place;
    }
}

TEST(SolarTimes, EventsAreWholeMinutes)
{
    const SolarTimes sydney(-33.8688, 151.2093);
    const QTimeZone sydneyZone("Australia/Sydney");
    // Days 0, 15 and so on up to 360 give 25 samples across the leap year 2024, with Sydney's
    // clock changes in between.
    for (int day = 0; day < 366; day += 15) {
        const QDate date = QDate(2024, 1, 1).addDays(day);
        const auto sunrise = sydney.sunrise(date, sydneyZone);
        const auto sunset = sydney.sunset(date, sydneyZone);
        // Stops the test here, because the optionals are dereferenced below.
        ASSERT_TRUE(sunrise && sunset) << date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(sunrise->toSecsSinceEpoch() % 60, 0);
        // Sydney is at least ten hours ahead of UTC, so a morning sunrise carries the previous UTC
        // date; the dates agree only in local time.
        EXPECT_EQ(sunrise->toTimeZone(sydneyZone).date(), date);
        EXPECT_EQ(sunset->toTimeZone(sydneyZone).date(), date);
        EXPECT_LT(*sunrise, *sunset);
    }
}

TEST(SolarTimes, InvalidInputsGiveNothing)
{
    const SolarTimes berlin(52.52, 13.405);
    EXPECT_EQ(berlin.sunrise(QDateTime(), QTimeZone::utc()), std::nullopt);
    EXPECT_EQ(berlin.sunrise(QDate(), QTimeZone::utc()), std::nullopt);
    // At the pole a day brings no sunrise, so even a valid date gives no result.
    EXPECT_EQ(SolarTimes(90, 0).sunrise(QDate(2024, 3, 1), QTimeZone::utc()), std::nullopt);
    // Nonsense from a hand-edited file computes without harm.
    (void)SolarTimes(1e300, -1e300).sunset(QDate(2024, 3, 1), QTimeZone::utc());
}

TEST(SolarTimes, JSONRoundTripAndRequiredKeys)
{
    const SolarTimes place(52.52, -13.405);
    const Decoded<SolarTimes> decoded = SolarTimes::fromJson(place.toJson());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, place);

    // Each sample lacks a key or holds a string or null where a number belongs; none may fall back
    // to a default place.
    for (const char* json : { R"({"latitude": 1})", R"({"longitude": 1})",
             R"({"latitude": "1", "longitude": 2})", R"({"latitude": null, "longitude": 2})" }) {
        EXPECT_FALSE(SolarTimes::fromJson(QJsonDocument::fromJson(json).object())) << json;
    }
    EXPECT_FALSE(SolarTimes::fromJson(QJsonValue(QStringLiteral("Berlin"))));
}
