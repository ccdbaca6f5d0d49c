#include "VanesTimeField.h"

namespace Lumivane {

VanesTimeField::VanesTimeField(QTime time, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_time(time)
    , m_hourMenu(clock)
    , m_minuteMenu(clock)
{
    m_hourMenu.setTitle(QStringLiteral("Hour"));
    QList<MenuChoice> hours;
    for (int hour = 1; hour <= 12; ++hour)
        hours.append({ hour, QString::number(hour), {} });
    m_hourMenu.setChoices(hours);

    m_minuteMenu.setTitle(QStringLiteral("Minute"));
    QList<MenuChoice> minutes;
    for (int minute = 0; minute < 60; minute += 5)
        minutes.append({ minute, QString::asprintf(":%02d", minute), {} });
    m_minuteMenu.setChoices(minutes);

    const auto showParts = [this] {
        m_hourMenu.setSelection(hour12());
        m_minuteMenu.setSelection(minute());
    };
    showParts();
    connect(this, &VanesTimeField::timeChanged, this, showParts);
    connect(&m_hourMenu, &VanesMenu::selectionWritten, this,
        [this](const QVariant& hour) { setTime(set(m_time, hour.toInt(), std::nullopt, std::nullopt)); });
    connect(&m_minuteMenu, &VanesMenu::selectionWritten, this,
        [this](const QVariant& minute) { setTime(set(m_time, std::nullopt, minute.toInt(), std::nullopt)); });
}

VanesTimeField::Parts VanesTimeField::parts(QTime time)
{
    if (!time.isValid())
        return {};
    const int hour = time.hour() % 12;
    return { .hour12 = hour == 0 ? 12 : hour, .minute = time.minute() / 5 * 5, .pm = time.hour() >= 12 };
}

QTime VanesTimeField::set(
    QTime time, std::optional<int> hour12, std::optional<int> minute, std::optional<bool> pm)
{
    const Parts current = parts(time);
    const int hour = hour12.value_or(current.hour12) % 12 + (pm.value_or(current.pm) ? 12 : 0);
    const QTime next(hour, minute.value_or(current.minute));
    return next.isValid() ? next : time;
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
