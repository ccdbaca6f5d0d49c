#pragma once

#include "VanesMenu.h"

#include <QLocale>
#include <QObject>
#include <QTime>
#include <optional>

namespace Lumivane {

class Clock;

// A time of day in steps of 5 minutes on the locale's clock: on a 12-hour clock a menu for the hour, a
// menu for the minute and AM/PM; on a 24-hour clock the hour menu holds the day's hours and there is no
// AM/PM. Only the hour and minute of its time count. Main thread only.
class VanesTimeField final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int hour12 READ hour12 NOTIFY timeChanged)
    Q_PROPERTY(int minute READ minute NOTIFY timeChanged)
    Q_PROPERTY(bool pm READ pm NOTIFY timeChanged)
    Q_PROPERTY(bool twelveHour READ isTwelveHour CONSTANT)
    Q_PROPERTY(Lumivane::VanesMenu* hourMenu READ hourMenu CONSTANT)
    Q_PROPERTY(Lumivane::VanesMenu* minuteMenu READ minuteMenu CONSTANT)

public:
    // What the controls show of a time.
    struct Parts
    {
        // 1 to 12; midnight and noon are both 12.
        int hour12 = 12;
        // The multiple of 5 at or below the minute.
        int minute = 0;
        bool pm = false;

        friend bool operator==(const Parts&, const Parts&) = default;
    };

    // The clock times the menus' type-to-select.
    VanesTimeField(QTime time, Clock& clock, const QLocale& locale = QLocale(), QObject* parent = nullptr);

    static Parts parts(QTime time);
    // Whether the locale writes times on a 12-hour clock with AM and PM.
    static bool usesTwelveHourClock(const QLocale& locale);
    // The parts of `time` with the given ones replaced, as a time of day (seconds 0).
    static QTime set(
        QTime time, std::optional<int> hour12, std::optional<int> minute, std::optional<bool> pm);

    QTime time() const { return m_time; }
    void setTime(QTime time);

    int hour12() const { return parts(m_time).hour12; }
    int minute() const { return parts(m_time).minute; }
    bool pm() const { return parts(m_time).pm; }
    bool isTwelveHour() const { return m_twelveHour; }
    VanesMenu* hourMenu() { return &m_hourMenu; }
    VanesMenu* minuteMenu() { return &m_minuteMenu; }

    Q_INVOKABLE void setPm(bool pm);

Q_SIGNALS:
    void timeChanged();

private:
    // The hour its menu shows: 1 to 12, or 0 to 23 on a 24-hour clock.
    int shownHour() const;

    QTime m_time;
    bool m_twelveHour;
    VanesMenu m_hourMenu;
    VanesMenu m_minuteMenu;
};

} // namespace Lumivane
