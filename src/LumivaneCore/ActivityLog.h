#pragma once

#include "ActivityAggregator.h"
#include "ActivityEntry.h"
#include "ActivityKind.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <mutex>
#include <optional>

namespace Lumivane {

// The user's record of what changed, one JSON line per entry in "activity.jsonl", readable by its owner
// only. Slider changes are folded into stretches by an aggregator; moments are written at once. Every
// operation may be called from any thread, and none reports an error: what cannot be written is lost.
class ActivityLog final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::array<qint64, 4> keepChoices { 7, 30, 90, 365 };
    static constexpr qint64 defaultKeepDays = 90;

    // Creates nothing until the first entry is written.
    explicit ActivityLog(QString path, QObject* parent = nullptr);

    // The log of the process, in the support folder as it was at first use.
    static ActivityLog& shared();

    const QString& path() const { return m_path; }

    // How many days of entries the file keeps; at least 1. Setting it does not sweep.
    qint64 keepDays() const;
    void setKeepDays(qint64 days);

    // One slider change; without an old level the stretch starts at the new one.
    void slider(ActivityKind kind, const QString& subject, std::optional<double> from, double to,
        const QDateTime& at);
    // Ends any open stretch, then writes the moment.
    void moment(
        ActivityKind kind, const QString& subject, const std::optional<QString>& detail, const QDateTime& at);
    // Writes the open stretch once it has been idle for more than 20 seconds.
    void checkpoint(const QDateTime& at);
    // Writes the open stretch now; at quit.
    void closeOpenStretch();

    // The readable entries that started within the smaller of `within` and keepDays() calendar days
    // before `now`, newest first.
    QList<ActivityEntry> entries(qint64 within, const QDateTime& now) const;
    // Drops the lines older than keepDays() calendar days and every line that is not an entry. A file
    // with nothing to drop is left untouched.
    void sweep(const QDateTime& now);

Q_SIGNALS:
    // The file gained or lost lines; emitted on the thread that changed it, after the change.
    void changed();

private:
    // Whether the line reached the file.
    bool append(const ActivityEntry& entry);
    void appendAll(const QList<ActivityEntry>& entries);
    void appendAndTell(const std::optional<ActivityEntry>& entry);
    // The sweep under the lock; whether the file changed.
    bool sweepLocked(const QDateTime& now);
    // Replaces the file through a hidden owner-only file beside it; false when the file stayed as it was.
    static bool replacePrivately(const QString& path, const QByteArray& bytes);

    mutable std::mutex m_lock;
    ActivityAggregator m_aggregator;
    const QString m_path;
    qint64 m_keepDays = defaultKeepDays;
    bool m_tightened = false;
};

} // namespace Lumivane
