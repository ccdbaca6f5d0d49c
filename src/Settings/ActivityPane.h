#pragma once

#include "ActivityDay.h"
#include "LumivaneCore/ActivityEntry.h"
#include "PaneModel.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QVariantList>
#include <functional>
#include <optional>

class QAbstractItemModel;

namespace Lumivane {

class ActivityDayList;
class ActivityLog;
class LogLock;

// The Activity Log pane: the locked card until the lock opens, then the period and the day cards. The
// log is read and grouped on a worker thread; nothing is read while the lock is closed, and what was
// read is forgotten as soon as the pane leaves the screen or the lock closes.
class ActivityPane : public PaneModel
{
    Q_OBJECT
    Q_PROPERTY(bool unlocked READ unlocked NOTIFY unlockedChanged)
    Q_PROPERTY(bool authenticating READ authenticating NOTIFY authenticatingChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(QString warning READ warning NOTIFY warningChanged)
    Q_PROPERTY(QString caption READ caption CONSTANT)
    Q_PROPERTY(QString lockedNote READ lockedNote CONSTANT)
    Q_PROPERTY(bool canAsk READ canAsk CONSTANT)
    Q_PROPERTY(QVariantList periods READ periods CONSTANT)
    Q_PROPERTY(int period READ period NOTIFY periodChanged)
    Q_PROPERTY(QAbstractItemModel* days READ days CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)

public:
    // The entries of the last `days` days, newest first. Called on a worker thread.
    using Reader = std::function<QList<ActivityEntry>(qint64 days)>;
    // What the days are counted and written by.
    struct Calendar
    {
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        QTimeZone zone = QTimeZone::systemTimeZone();
        QLocale locale;
    };

    // What the locked card says, and whether it offers to ask the owner.
    struct LockedCard
    {
        QString note;
        QString message;
        bool canAsk = true;

        bool operator==(const LockedCard&) const = default;
    };
    // The card for a lock that no check can open (`refusal`, the reason), or that shows `message`
    // after the last attempt.
    static LockedCard lockedCard(const std::optional<QString>& refusal, const QString& message);

    // `keepDays` names the log's keep period in the caption; `openPrivacy` leads to the lock's setting.
    // The pane reads `log`, or through `read` when given, again whenever `log` changes while it shows.
    ActivityPane(LogLock& lock, ActivityLog& log, qint64 keepDays, std::function<void()> openPrivacy,
        Reader read = {}, QObject* parent = nullptr);
    ~ActivityPane() override;

    void setCalendar(Calendar calendar);

    void appear() override;
    void disappear() override;

    bool unlocked() const;
    bool authenticating() const;
    QString message() const;
    QString warning() const;
    QString caption() const;
    QString lockedNote() const;
    // Whether a check could unlock the log here.
    bool canAsk() const;
    // { title, value } for 1, 7 and 30 days.
    QVariantList periods() const;
    int period() const { return m_period; }
    QAbstractItemModel* days() const;
    // Nothing to show after a read.
    bool empty() const;
    const QList<ActivityDay>& dayList() const;

    Q_INVOKABLE void choosePeriod(int days);
    // Asks the owner; the pane follows the lock.
    Q_INVOKABLE void unlock();
    Q_INVOKABLE void openPrivacy();

Q_SIGNALS:
    void unlockedChanged();
    void authenticatingChanged();
    void messageChanged();
    void warningChanged();
    void periodChanged();
    void emptyChanged();
    // A read was shown.
    void loaded();

private:
    // The log was written to: what is shown is read again, with the lock's say as always.
    void logChanged();
    void reload();
    void clear();
    void setReading(bool reading);

    LogLock& m_lock;
    const qint64 m_keepDays;
    const std::function<void()> m_openPrivacy;
    const Reader m_read;
    Calendar m_calendar;
    ActivityDayList* const m_days;
    int m_period = 7;
    // Counts reads, so that a read that was overtaken or cancelled is dropped when it arrives.
    quint64 m_generation = 0;
    bool m_reading = false;
    bool m_onScreen = false;
    // Waited for on the way out: the worker must not outlive the application's fonts.
    QFuture<void> m_fontsSetUp;
};

} // namespace Lumivane
