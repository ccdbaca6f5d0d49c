#pragma once

#include "DayChangeTimer.h"
#include "TimeEvents.h"
#include "UniqueFd.h"

#include <QDBusConnection>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class QSocketNotifier;

namespace Lumivane {

class Clock;

// Time changes on Linux: a jump of the wall clock from a timerfd armed with TFD_TIMER_CANCEL_ON_SET,
// which the kernel cancels whenever CLOCK_REALTIME is set; a new time zone from timedate1's Timezone
// property on the system bus; a new day from a timer at local midnight.
class LinuxTimeEvents final : public TimeEvents
{
    Q_OBJECT

public:
    LinuxTimeEvents(QDBusConnection systemBus, Clock& clock, QObject* parent = nullptr);
    ~LinuxTimeEvents() override;

    // Whether the kernel reports clock jumps here.
    bool watchesClock() const { return m_notifier != nullptr; }

private Q_SLOTS:
    void timedatePropertiesChanged(
        const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    bool armClockWatch();
    void clockWatchReady();
    void timeChanged(const QString& name);

    UniqueFd m_timer;
    QSocketNotifier* m_notifier = nullptr;
    DayChangeTimer m_dayChange;
};

} // namespace Lumivane
