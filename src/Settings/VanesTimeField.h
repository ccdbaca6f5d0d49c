#pragma once

#include "VanesMenu.h"

#include <QObject>
#include <QTime>
#include <optional>

namespace Lumivane {

class Clock;

// A time of day on a 12-hour clock in steps of 5 minutes: a menu for the hour, a menu for the minute and
// AM/PM. Only the hour and minute of its time count. Main thread only.
class VanesTimeField final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int hour12 READ hour12 NOTIFY timeChanged)
    Q_PROPERTY(int minute READ minute NOTIFY timeChanged)
    Q_PROPERTY(bool pm READ pm NOTIFY timeChanged)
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
    VanesTimeField(QTime time, Clock& clock, QObject* parent = nullptr);

    static Parts parts(QTime time);
    // The parts of `time` with the given ones replaced, as a time of day (seconds 0).
    static QTime set(
        QTime time, std::optional<int> hour12, std::optional<int> minute, std::optional<bool> pm);

    QTime time() const { return m_time; }
    void setTime(QTime time);

    int hour12() const { return parts(m_time).hour12; }
    int minute() const { return parts(m_time).minute; }
    bool pm() const { return parts(m_time).pm; }
    VanesMenu* hourMenu() { return &m_hourMenu; }
    VanesMenu* minuteMenu() { return &m_minuteMenu; }

    Q_INVOKABLE void setPm(bool pm);

Q_SIGNALS:
    void timeChanged();

private:
    QTime m_time;
    VanesMenu m_hourMenu;
    VanesMenu m_minuteMenu;
};

} // namespace Lumivane
