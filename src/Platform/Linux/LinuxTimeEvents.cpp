/*
 * Reports clock jumps, time zone changes and new days through one signal, changed(). Jumps and
 * zone changes pass through timeChanged(), which restarts the day timer before it emits; a new day
 * is emitted directly. The clock watch has to be armed again after each wake-up, which
 * clockWatchReady() does.
 */
#include "LinuxTimeEvents.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>

namespace Lumivane {

namespace {

const QString timedate = QStringLiteral("org.freedesktop.timedate1");
const QString timedatePath = QStringLiteral("/org/freedesktop/timedate1");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// How far ahead the clock watch's timer is set; it is there to be cancelled, never to expire.
constexpr time_t watchAhead = 10L * 365 * 24 * 3600;

} // namespace

LinuxTimeEvents::LinuxTimeEvents(QDBusConnection systemBus, Clock& clock, QObject* parent)
    : TimeEvents(parent)
    , m_timer(::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC))
    , m_dayChange(clock, [] { return QTimeZone::systemTimeZone(); })
{
    // Without a working timer there is no notifier, and watchesClock() tells that by the null
    // pointer. The other two sources work regardless.
    if (m_timer.isValid() && armClockWatch()) {
        m_notifier = new QSocketNotifier(m_timer.get(), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &LinuxTimeEvents::clockWatchReady);
    }
    systemBus.connect(timedate, timedatePath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
        SLOT(timedatePropertiesChanged(QString, QVariantMap, QStringList)));
    connect(&m_dayChange, &DayChangeTimer::dayChanged, this, [this] { Q_EMIT changed(dayChanged()); });
}

LinuxTimeEvents::~LinuxTimeEvents() = default;

bool LinuxTimeEvents::armClockWatch()
{
    timespec now {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    // The expiry is absolute because the kernel honours cancel-on-set only for absolute timers. It
    // is counted from the current clock, so arming after a jump starts from the new time.
    itimerspec expiry {};
    expiry.it_value.tv_sec = now.tv_sec + watchAhead;
    return ::timerfd_settime(m_timer.get(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &expiry, nullptr)
        == 0;
}

void LinuxTimeEvents::clockWatchReady()
{
    std::uint64_t expirations = 0;
    // The descriptor is non-blocking, so a wake-up with nothing to read returns EAGAIN and leaves
    // the timer armed as it was.
    const ssize_t got = ::read(m_timer.get(), &expirations, sizeof expirations);
    if (got < 0 && errno == EAGAIN)
        return;
    // ECANCELED: the clock was set. Anything else (the far timer ran out) only needs arming again.
    const bool jumped = got < 0 && errno == ECANCELED;
    // Armed again before the event is emitted, so that a further jump during the receivers' work
    // is noticed too.
    if (!armClockWatch()) {
        m_notifier->setEnabled(false);
    }
    if (jumped)
        timeChanged(clockChanged());
}

void LinuxTimeEvents::timedatePropertiesChanged(
    const QString& interface, const QVariantMap& changed, const QStringList& invalidated)
{
    if (interface != timedate)
        return;
    // The bus may send the new value or only say that the old one is void; either means the zone
    // changed.
    if (changed.contains(QStringLiteral("Timezone")) || invalidated.contains(QStringLiteral("Timezone"))) {
        // The C library reads the zone again too.
        ::tzset();
        timeChanged(timeZoneChanged());
    }
}

void LinuxTimeEvents::timeChanged(const QString& name)
{
    // The wait for midnight was worked out under the old clock or zone, so it is started anew
    // before anyone is told.
    m_dayChange.restart();
    Q_EMIT changed(name);
}

} // namespace Lumivane
