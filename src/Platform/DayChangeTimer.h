#pragma once

#include "Clock.h"

#include <QDateTime>
#include <QObject>
#include <QTimeZone>
#include <cstdint>
#include <functional>

namespace Lumivane {

// Fires at every local midnight, on the given clock. After the wall clock or the time zone changed,
// restart() aims it at the new next midnight. Main thread.
class DayChangeTimer final : public QObject
{
    Q_OBJECT

public:
    DayChangeTimer(Clock& clock, std::function<QTimeZone()> zone, QObject* parent = nullptr);
    ~DayChangeTimer() override;

    void restart();

    // The start of the day after `now`'s in `zone`: midnight, or the first moment of the day where a
    // clock change skips midnight.
    static QDateTime nextDayStart(const QDateTime& now, const QTimeZone& zone);

Q_SIGNALS:
    void dayChanged();

private:
    QCoro::Task<> wait(std::uint64_t generation);

    Clock& m_clock;
    std::function<QTimeZone()> m_zone;
    std::uint64_t m_generation = 0;
};

} // namespace Lumivane
