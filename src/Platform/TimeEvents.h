#pragma once

#include <QObject>
#include <QString>

namespace Lumivane {

// Changes of time that work planned by the clock must look at again: the wall clock was set, the
// system's time zone changed, or a new day began. Each change carries its name. Main thread.
class TimeEvents : public QObject
{
    Q_OBJECT

public:
    // The wall clock jumped (set by hand or by time synchronisation), not merely ticked on.
    static QString clockChanged() { return QStringLiteral("system-clock-changed"); }
    // The system's time zone changed (timedate1's Timezone property).
    static QString timeZoneChanged() { return QStringLiteral("system-time-zone-changed"); }
    // Local midnight passed.
    static QString dayChanged() { return QStringLiteral("calendar-day-changed"); }

    explicit TimeEvents(QObject* parent = nullptr);
    ~TimeEvents() override;

Q_SIGNALS:
    void changed(const QString& name);
};

} // namespace Lumivane
