/*
 * Keeps at most one open stretch, in m_open, which slider() starts or extends. Every ending,
 * whether by a different change, a moment, a flush or a direct call, goes through close(), so the
 * no-op check in entry() applies to each stretch. No timer runs here: an idle stretch stays open
 * until a later call ends it.
 */
#include "ActivityAggregator.h"

namespace Lumivane {

ActivityAggregator::ActivityAggregator(double idleTimeout)
    : m_idleTimeout(idleTimeout)
{ }

std::optional<ActivityEntry> ActivityAggregator::slider(
    ActivityKind kind, const QString& subject, double from, double to, const QDateTime& at)
{
    // A change that comes "before" the last one (a clock set back) still extends the stretch.
    if (m_open && m_open->kind == kind && m_open->subject == subject
        && secondsSinceTouched(at) <= m_idleTimeout) {
        // `from` and `started` stay as they were: 10 to 20, then 20 to 35, becomes 10 to 35 with
        // two changes.
        m_open->to = to;
        m_open->touched = at;
        ++m_open->changes;
        return std::nullopt;
    }
    std::optional<ActivityEntry> ended = close();
    m_open = Open { kind, subject, from, to, at, at, 1 };
    return ended;
}

QList<ActivityEntry> ActivityAggregator::moment(
    ActivityKind kind, const QString& subject, const std::optional<QString>& detail, const QDateTime& at)
{
    QList<ActivityEntry> result;
    if (std::optional<ActivityEntry> ended = close())
        result.append(std::move(*ended));
    result.append(ActivityEntry { ActivityEntry::newId(), kind, subject, {}, {}, detail, at, at, 1 });
    return result;
}

std::optional<ActivityEntry> ActivityAggregator::flush(const QDateTime& at)
{
    // Strictly more, to match slider(): at a timeout of 20, a gap of exactly 20 seconds can still
    // be extended.
    if (!m_open || !(secondsSinceTouched(at) > m_idleTimeout))
        return std::nullopt;
    return close();
}

std::optional<ActivityEntry> ActivityAggregator::close()
{
    if (!m_open)
        return std::nullopt;
    const Open open = std::move(*m_open);
    m_open.reset();
    return entry(open);
}

std::optional<ActivityEntry> ActivityAggregator::entry(const Open& open)
{
    ActivityEntry result { ActivityEntry::newId(), open.kind, open.subject, open.from, open.to, std::nullopt,
        open.started, open.touched, open.changes };
    // 0.501 and 0.504 both round to 50, so that stretch is dropped, however many changes it held.
    if (result.isNoOp())
        return std::nullopt;
    return result;
}

double ActivityAggregator::secondsSinceTouched(const QDateTime& at) const
{
    // Reads m_open unchecked, so callers test it first.
    return double(m_open->touched.msecsTo(at)) / 1000.0;
}

} // namespace Lumivane
