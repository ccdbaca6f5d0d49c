#include "ActivityPane.h"

#include "ActivityDayList.h"
#include "Deck/DeckFonts.h"
#include "LogPrivacy.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/LogLock.h"
#include "LumivaneCore/PlatformWords.h"
#include "Platform/StartTask.h"

#include <QFontMetricsF>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>

namespace Lumivane {

namespace {

// The log outlives the windows, and so every read that a pane starts.
ActivityPane::Reader readerOf(ActivityLog& log)
{
    return [log = &log](qint64 days) { return log->entries(days, QDateTime::currentDateTime()); };
}

// The view measures its fonts as it is made. The first text of a process sets up the font database,
// which takes longer than a frame and cannot be split, so it is done here on a worker; the view is
// compiled on the loader thread meanwhile. Each font is rebuilt from its description on the worker: a
// font shared across threads would have its cached engines dropped under the other thread's feet.
QFuture<void> setUpFonts()
{
    const QStringList fonts { DeckFonts::body().toString(), DeckFonts::caption().toString(),
        DeckFonts::mono().toString() };
    return QtConcurrent::run([fonts] {
        for (const QString& description : fonts) {
            QFont font;
            if (font.fromString(description))
                QFontMetricsF(font).height();
        }
    });
}

} // namespace

ActivityPane::ActivityPane(LogLock& lock, ActivityLog& log, qint64 keepDays,
    std::function<void()> openPrivacy, Reader read, QObject* parent)
    : PaneModel(parent)
    , m_lock(lock)
    , m_keepDays(keepDays)
    , m_openPrivacy(std::move(openPrivacy))
    , m_read(read ? std::move(read) : readerOf(log))
    , m_days(new ActivityDayList(this))
    , m_fontsSetUp(setUpFonts())
{
    connect(&m_lock, &LogLock::isUnlockedChanged, this, [this] {
        Q_EMIT unlockedChanged();
        reload();
    });
    connect(&m_lock, &LogLock::authenticatingChanged, this, &ActivityPane::authenticatingChanged);
    connect(&m_lock, &LogLock::messageChanged, this, &ActivityPane::messageChanged);
    connect(&m_lock, &LogLock::warningChanged, this, &ActivityPane::warningChanged);
    // The log may be written on any thread; the pane hears of it on its own.
    connect(&log, &ActivityLog::changed, this, &ActivityPane::logChanged);
}

ActivityPane::~ActivityPane()
{
    m_fontsSetUp.waitForFinished();
}

void ActivityPane::setCalendar(Calendar calendar)
{
    m_calendar = std::move(calendar);
}

void ActivityPane::appear()
{
    m_onScreen = true;
    m_lock.windowOpened();
    m_lock.askIfLocked();
    reload();
}

void ActivityPane::disappear()
{
    m_onScreen = false;
    m_lock.windowClosed();
    clear();
}

bool ActivityPane::unlocked() const
{
    return m_lock.isUnlocked();
}

bool ActivityPane::authenticating() const
{
    return m_lock.authenticating();
}

QString ActivityPane::message() const
{
    return lockedCard(m_lock.refusalReason(), m_lock.message()).message;
}

QString ActivityPane::warning() const
{
    return m_lock.warning();
}

QString ActivityPane::caption() const
{
    return QStringLiteral("What ") + Branding::productName()
        + QStringLiteral(" changed, and when a monitor started or stopped answering. Kept ")
        + LogPrivacy::keepTitle(m_keepDays) + u'.';
}

ActivityPane::LockedCard ActivityPane::lockedCard(
    const std::optional<QString>& refusal, const QString& message)
{
    // Said once, in place of the way to open it: a check that cannot pass is never started, and a
    // failure is not the person's to try again.
    if (refusal)
        return { *refusal, {}, false };
    QString owner = PlatformWords::password();
    owner[0] = owner.at(0).toUpper();
    return { owner + QStringLiteral(" opens it."), message, true };
}

QString ActivityPane::lockedNote() const
{
    return lockedCard(m_lock.refusalReason(), {}).note;
}

bool ActivityPane::canAsk() const
{
    return lockedCard(m_lock.refusalReason(), {}).canAsk;
}

QVariantList ActivityPane::periods() const
{
    const auto option = [](const QString& title, int days) {
        return QVariantMap { { QStringLiteral("title"), title }, { QStringLiteral("value"), days } };
    };
    return { option(QStringLiteral("Today"), 1), option(QStringLiteral("7 Days"), 7),
        option(QStringLiteral("30 Days"), 30) };
}

QAbstractItemModel* ActivityPane::days() const
{
    return m_days;
}

bool ActivityPane::empty() const
{
    // The model takes the days in over the next turns; they are there all the same.
    return !m_reading && m_days->days().isEmpty();
}

const QList<ActivityDay>& ActivityPane::dayList() const
{
    return m_days->days();
}

void ActivityPane::choosePeriod(int days)
{
    if (days == m_period || (days != 1 && days != 7 && days != 30))
        return;
    m_period = days;
    Q_EMIT periodChanged();
    reload();
}

void ActivityPane::unlock()
{
    if (m_lock.authenticating() || !canAsk())
        return;
    // Holds only a guarded pointer: the pane may go while the owner is asked.
    startTask(this, [lock = QPointer<LogLock>(&m_lock)]() -> QCoro::Task<> {
        if (lock)
            co_await lock->unlock();
    });
}

void ActivityPane::openPrivacy()
{
    if (m_openPrivacy)
        m_openPrivacy();
}

void ActivityPane::logChanged()
{
    // Nothing is read while the pane is away or the lock is shut.
    if (m_onScreen && m_lock.isUnlocked())
        reload();
}

void ActivityPane::reload()
{
    const quint64 generation = ++m_generation;
    // Off screen nothing is read: the pane reads when it appears.
    if (!m_onScreen || !m_lock.isUnlocked()) {
        clear();
        return;
    }
    setReading(true);
    auto* watcher = new QFutureWatcher<QList<ActivityDay>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // Overtaken by a newer read, or the lock closed or the pane left meanwhile.
        if (generation != m_generation || !m_lock.isUnlocked())
            return;
        m_days->setDays(watcher->result(), m_calendar.locale, m_calendar.zone);
        setReading(false);
        Q_EMIT emptyChanged();
        Q_EMIT loaded();
    });
    watcher->setFuture(QtConcurrent::run(
        [read = m_read, days = qint64(m_period), now = m_calendar.now(), zone = m_calendar.zone,
            locale = m_calendar.locale] { return ActivityDay::group(read(days), now, zone, locale); }));
}

void ActivityPane::clear()
{
    ++m_generation;
    m_days->clear();
    setReading(false);
    Q_EMIT emptyChanged();
}

void ActivityPane::setReading(bool reading)
{
    if (m_reading == reading)
        return;
    m_reading = reading;
    Q_EMIT emptyChanged();
}

} // namespace Lumivane
