#pragma once

#include "ActivityEntry.h"
#include "ActivityKind.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace Lumivane {

// Folds a run of level changes of one kind to one subject into a single stretch, so that a slider
// dragged many times a second becomes one entry. It touches no file and reads no clock: every call
// says what time it is.
class ActivityAggregator
{
public:
    explicit ActivityAggregator(double idleTimeout = 20);

    double idleTimeout() const { return m_idleTimeout; }

    // A change that does not extend the open stretch ends it; the ended stretch's entry is returned.
    std::optional<ActivityEntry> slider(
        ActivityKind kind, const QString& subject, double from, double to, const QDateTime& at);
    // Ends any open stretch; returns its entry, if any, followed by the moment's.
    QList<ActivityEntry> moment(
        ActivityKind kind, const QString& subject, const std::optional<QString>& detail, const QDateTime& at);
    // Ends the open stretch when its last change lies more than the idle timeout before `at`.
    std::optional<ActivityEntry> flush(const QDateTime& at);
    // Ends the open stretch, idle or not.
    std::optional<ActivityEntry> close();

private:
    struct Open
    {
        ActivityKind kind;
        QString subject;
        double from;
        double to;
        QDateTime started;
        QDateTime touched;
        qint64 changes;
    };

    // Nothing for a stretch that ended where it began.
    static std::optional<ActivityEntry> entry(const Open& open);
    double secondsSinceTouched(const QDateTime& at) const;

    double m_idleTimeout;
    std::optional<Open> m_open;
};

} // namespace Lumivane
