/*
 * Turns two typed texts into a stored location, and the stored location into a line with today's
 * sunrise and sunset. A changed field runs commit(), which parses both texts and either sets a
 * problem, leaving the stored location as it was, or clears the problem and calls store(). The
 * model's settingsChanged signal is passed on as locationChanged, which has todayLine read again.
 * fill() goes the other way, from the model to the fields.
 */
#include "SolarLocationCard.h"

#include "AppModel/AppModel.h"
#include "Deck/SavedToast.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/Build.h"
#include "LumivaneCore/Notifications.h"
#include "Platform/Clock.h"
#include "TypedNumber.h"

#include <QLocale>
#include <cmath>

namespace Lumivane {

QString SolarLocationCard::bothNeedNumbers()
{
    return QStringLiteral("Both need a number. Nothing is saved until they are both filled in.");
}

QString SolarLocationCard::latitudeRange()
{
    return QStringLiteral("Latitude runs from -90 to 90.");
}

QString SolarLocationCard::longitudeRange()
{
    return QStringLiteral("Longitude runs from -180 to 180.");
}

QString SolarLocationCard::notSet()
{
    return QStringLiteral("Not set. Sunrise and sunset schedules can't run unless both are filled in.");
}

SolarLocationCard::SolarLocationCard(AppModel& model, SavedToast& toast, Notifications& notifications,
    Clock& clock, QTimeZone zone, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_toast(toast)
    , m_notifications(notifications)
    , m_clock(clock)
    , m_zone(std::move(zone))
{
    // Passed on for any settings change, so todayLine may be read again with the same result.
    connect(&m_model, &AppModel::settingsChanged, this, &SolarLocationCard::locationChanged);
}

QString SolarLocationCard::caption()
{
    return Branding::productName()
        + QStringLiteral(" works these out from the latitude and longitude you type, so it doesn't need your "
                         "location.");
}

void SolarLocationCard::setLatitude(const QString& text)
{
    if (text == m_latitude)
        return;
    m_latitude = text;
    Q_EMIT fieldsChanged();
    // Filling the first of two empty fields sets the "Both need a number" problem; the location is
    // stored once the second is valid too.
    commit();
}

void SolarLocationCard::setLongitude(const QString& text)
{
    if (text == m_longitude)
        return;
    m_longitude = text;
    Q_EMIT fieldsChanged();
    commit();
}

QString SolarLocationCard::fieldText(double degrees)
{
    QString text = QString::number(degrees, 'g', QLocale::FloatingPointShortest);
    // 52 becomes "52.0" and 51.5 stays. A text with an exponent is left alone, since ".0" after it
    // could not be read back.
    if (std::isfinite(degrees) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

void SolarLocationCard::fill()
{
    const std::optional<SolarTimes>& stored = m_model.settings().solarLocation;
    if (!stored)
        return;
    // The members are set directly because the setters commit: the first would pair the new
    // latitude with the old longitude.
    m_latitude = fieldText(stored->latitude());
    m_longitude = fieldText(stored->longitude());
    Q_EMIT fieldsChanged();
}

void SolarLocationCard::commit()
{
    const QString latitudeText = TypedNumber::trimmed(m_latitude);
    const QString longitudeText = TypedNumber::trimmed(m_longitude);
    // Two empty fields are a valid answer that clears the location, without the "Saved" toast.
    if (latitudeText.isEmpty() && longitudeText.isEmpty()) {
        setProblem(std::nullopt);
        store(std::nullopt, false);
        return;
    }
    const std::optional<double> latitude = TypedNumber::decimal(latitudeText);
    const std::optional<double> longitude = TypedNumber::decimal(longitudeText);
    if (!latitude || !longitude)
        return setProblem(bothNeedNumbers());
    // Both must be finite: a NaN would be written as null and the settings file then fail to read.
    if (!std::isfinite(*latitude) || std::abs(*latitude) > 90)
        return setProblem(latitudeRange());
    // The finite check is needed because decimal() reads "nan", and a NaN is never greater than
    // 180. Exactly 180 and -180 pass.
    if (!std::isfinite(*longitude) || std::abs(*longitude) > 180)
        return setProblem(longitudeRange());
    setProblem(std::nullopt);
    store(SolarTimes(*latitude, *longitude), true);
}

void SolarLocationCard::store(std::optional<SolarTimes> location, bool stamp)
{
    // Typing "52.0" over "52" gives the same number, so nothing is saved or posted.
    if (location == m_model.settings().solarLocation)
        return;
    LumivaneSettings settings = m_model.settings();
    settings.solarLocation = location;
    m_model.setSettings(std::move(settings));
    // The result is only looked at after the post: the model holds the new location even if the
    // save failed, so the schedules must follow it.
    const bool saved = m_model.saveSettings();
    // Sun schedules fire by the location: the runner works out its next time again.
    m_notifications.post(Notifications::schedulesChanged);
    if (saved && stamp)
        m_toast.show();
}

void SolarLocationCard::setProblem(std::optional<QString> problem)
{
    if (problem == m_problem)
        return;
    m_problem = std::move(problem);
    Q_EMIT problemChanged();
}

QString SolarLocationCard::todayLine() const
{
    const std::optional<SolarTimes>& location = m_model.settings().solarLocation;
    if (!location)
        return {};
    const QDateTime now = m_clock.wallTime();
    const std::optional<QDateTime> sunrise = location->sunrise(now, m_zone);
    const std::optional<QDateTime> sunset = location->sunset(now, m_zone);
    // Near the poles a day can pass without a sunrise or a sunset.
    if (!sunrise || !sunset)
        return QStringLiteral("no sunrise and sunset there today");
    const QLocale locale;
    const auto shortTime = [&](const QDateTime& time) {
        return locale.toString(time.toTimeZone(m_zone).time(), Build::hourMinuteFormat(locale));
    };
    return shortTime(*sunrise) + QStringLiteral("  \u2192  ") + shortTime(*sunset);
}

} // namespace Lumivane
