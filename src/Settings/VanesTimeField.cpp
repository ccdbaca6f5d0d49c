/*
 * Turns one time of day into the selections of an hour menu and a minute menu, and turns a choice
 * in either back into a time. The menus follow the stored time: a choice makes a new time through
 * set(), setTime() announces it, and the signal sets both menus again. Setting a menu's selection
 * does not count as a choice, so the circle ends there.
 */
#include "VanesTimeField.h"

#include "LumivaneCore/Build.h"

#include <QRegularExpression>

namespace Lumivane {

VanesTimeField::VanesTimeField(QTime time, Clock& clock, const QLocale& locale, QObject* parent)
    : QObject(parent)
    , m_time(time)
    , m_twelveHour(usesTwelveHourClock(locale))
    , m_hourMenu(clock)
    , m_minuteMenu(clock)
{
    m_hourMenu.setTitle(QStringLiteral("Hour"));
    QList<MenuChoice> hours;
    if (m_twelveHour) {
        for (int hour = 1; hour <= 12; ++hour)
            hours.append({ hour, QString::number(hour), {} });
    } else {
        // Written as the locale writes the hour of a time ("07" or "7").
        const QString hourField = Build::hourMinuteFormat(locale).contains(QStringLiteral("HH"))
            ? QStringLiteral("HH")
            : QStringLiteral("H");
        for (int hour = 0; hour < 24; ++hour)
            hours.append({ hour, locale.toString(QTime(hour, 0), hourField), {} });
    }
    m_hourMenu.setChoices(hours);

    m_minuteMenu.setTitle(QStringLiteral("Minute"));
    QList<MenuChoice> minutes;
    for (int minute = 0; minute < 60; minute += 5)
        minutes.append({ minute, QString::asprintf(":%02d", minute), {} });
    m_minuteMenu.setChoices(minutes);

    const auto showParts = [this] {
        m_hourMenu.setSelection(shownHour());
        m_minuteMenu.setSelection(minute());
    };
    showParts();
    connect(this, &VanesTimeField::timeChanged, this, showParts);
    connect(&m_hourMenu, &VanesMenu::selectionWritten, this, [this](const QVariant& hour) {
        // On a 24-hour clock the hour says AM or PM itself.
        const std::optional<bool> pm = m_twelveHour ? std::nullopt : std::optional<bool>(hour.toInt() >= 12);
        setTime(set(m_time, hour.toInt(), std::nullopt, pm));
    });
    connect(&m_minuteMenu, &VanesMenu::selectionWritten, this,
        [this](const QVariant& minute) { setTime(set(m_time, std::nullopt, minute.toInt(), std::nullopt)); });
}

VanesTimeField::Parts VanesTimeField::parts(QTime time)
{
    if (!time.isValid())
        return {};
    const int hour = time.hour() % 12;
    // 14:47 gives hour 2, minute 45 and pm: 47 / 5 is 9 in whole numbers, and 9 * 5 is 45.
    return { .hour12 = hour == 0 ? 12 : hour, .minute = time.minute() / 5 * 5, .pm = time.hour() >= 12 };
}

QTime VanesTimeField::set(
    QTime time, std::optional<int> hour12, std::optional<int> minute, std::optional<bool> pm)
{
    const Parts current = parts(time);
    // The remainder makes 12 count as 0: 12 with AM gives 0, 12 with PM gives 12. An hour of a
    // 24-hour clock comes through unchanged when pm agrees with it, as 15 with pm gives 3 + 12.
    const int hour = hour12.value_or(current.hour12) % 12 + (pm.value_or(current.pm) ? 12 : 0);
    // A minute not given is the rounded one, so moving 9:47 to hour 10 gives 10:45.
    const QTime next(hour, minute.value_or(current.minute));
    return next.isValid() ? next : time;
}

bool VanesTimeField::usesTwelveHourClock(const QLocale& locale)
{
    // An AM/PM field outside quoted text.
    static const QRegularExpression quoted(QStringLiteral("'[^']*'"));
    return QString(Build::hourMinuteFormat(locale)).remove(quoted).contains(u'a', Qt::CaseInsensitive);
}

int VanesTimeField::shownHour() const
{
    return m_twelveHour ? hour12() : (m_time.isValid() ? m_time.hour() : 0);
}

void VanesTimeField::setTime(QTime time)
{
    if (time == m_time)
        return;
    m_time = time;
    Q_EMIT timeChanged();
}

void VanesTimeField::setPm(bool pm)
{
    setTime(set(m_time, std::nullopt, std::nullopt, pm));
}

} // namespace Lumivane
