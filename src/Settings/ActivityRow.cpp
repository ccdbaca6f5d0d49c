/*
 * Turns one log entry into the texts of its row: a symbol name, a headline and a time or time
 * range. The functions keep no state, and the caller passes in the locale and zone. A headline
 * takes one of two paths: kinds for which levelName has a name are written with their percentages
 * by levelLine, and the others get a sentence built from the subject and, for some, the detail.
 */
#include "ActivityRow.h"

#include "LumivaneCore/Build.h"

#include <cmath>

namespace Lumivane::ActivityRow {

namespace {

// The name of the level a stretch changes; nothing for a moment.
std::optional<QString> levelName(ActivityKind kind)
{
    switch (kind) {
    case ActivityKind::brightness:
        return QStringLiteral("brightness");
    case ActivityKind::volume:
        return QStringLiteral("volume");
    case ActivityKind::contrast:
        return QStringLiteral("contrast");
    case ActivityKind::softwareDimming:
        return QStringLiteral("software dimming");
    case ActivityKind::roomLight:
        return QStringLiteral("brightness from the room's light");
    case ActivityKind::extraBrightness:
        return QStringLiteral("extra brightness");
    // The empty result is what sends headline on to its own switch, so a new kind that carries a
    // level needs a case here to be shown with percentages.
    default:
        return std::nullopt;
    }
}

QString levelLine(const ActivityEntry& entry, const QString& level)
{
    const QString head = entry.subject + QStringLiteral(": ") + level;
    // Without a starting level, or when the entry counts as no change, only the end is written, as
    // in "Desk: volume to 40%"; otherwise both are, as in "Desk: volume 30% → 40%".
    if (!entry.from || entry.isNoOp())
        return head + QStringLiteral(" to ") + percent(entry.to);
    return head + u' ' + percent(entry.from) + QStringLiteral(" → ") + percent(entry.to);
}

QString shortTime(const QDateTime& at, const QLocale& locale, const QTimeZone& zone)
{
    return locale.toString(at.toTimeZone(zone).time(), Build::hourMinuteFormat(locale));
}

} // namespace

QString symbol(ActivityKind kind)
{
    switch (kind) {
    case ActivityKind::brightness:
        return QStringLiteral("sun.max");
    case ActivityKind::volume:
        return QStringLiteral("speaker.wave.2");
    case ActivityKind::contrast:
        return QStringLiteral("circle.righthalf.filled");
    case ActivityKind::preset:
        return QStringLiteral("square.grid.2x2");
    case ActivityKind::schedule:
        return QStringLiteral("clock");
    case ActivityKind::displayConnected:
        return QStringLiteral("cable.connector");
    case ActivityKind::displayDisconnected:
        return QStringLiteral("cable.connector.slash");
    case ActivityKind::capabilityChanged:
        return QStringLiteral("arrow.triangle.2.circlepath");
    case ActivityKind::softwareDimming:
        return QStringLiteral("circle.lefthalf.filled");
    case ActivityKind::restoredAfterWake:
        return QStringLiteral("bed.double");
    case ActivityKind::gammaRecovered:
        return QStringLiteral("exclamationmark.triangle");
    case ActivityKind::sound:
        return QStringLiteral("hifispeaker");
    case ActivityKind::input:
        return QStringLiteral("rectangle.connected.to.line.below");
    case ActivityKind::roomLight:
        return QStringLiteral("light.max");
    case ActivityKind::extraBrightness:
        return QStringLiteral("sun.max.trianglebadge.exclamationmark");
    }
    // Reached only by a value with no case above. As the switch has no default, compilers that
    // check enum switches can report a kind that was left out.
    return {};
}

QString headline(const ActivityEntry& entry)
{
    if (const std::optional<QString> level = levelName(entry.kind))
        return levelLine(entry, *level);
    switch (entry.kind) {
    case ActivityKind::preset:
        return QStringLiteral("Applied the ") + entry.subject + QStringLiteral(" preset");
    case ActivityKind::schedule:
        return entry.subject + QStringLiteral(" fired on schedule");
    case ActivityKind::displayConnected:
        return entry.subject + QStringLiteral(" connected");
    case ActivityKind::displayDisconnected:
        return entry.subject + QStringLiteral(" disconnected");
    case ActivityKind::restoredAfterWake:
        return QStringLiteral("Restored after sleep");
    case ActivityKind::gammaRecovered:
        return QStringLiteral("Undid a software dim left behind by a crash");
    case ActivityKind::sound:
        return entry.detail ? entry.subject + QStringLiteral(": ") + *entry.detail : entry.subject;
    case ActivityKind::input:
        return entry.detail ? entry.subject + QStringLiteral(": switched to ") + *entry.detail
                            : entry.subject;
    // Of the kinds that symbol lists, only capabilityChanged ends up here: its headline is the
    // subject alone.
    default:
        return entry.subject;
    }
}

QString percent(std::optional<double> level)
{
    // A log edited by hand can hold any finite number; only a level is rounded to a whole number.
    if (!level || !std::isfinite(*level) || *level < 0 || *level > 1)
        return QStringLiteral("an unknown level");
    // std::lround takes halves away from zero.
    return QString::number(std::lround(*level * 100)) + u'%';
}

QString when(const ActivityEntry& entry, const QLocale& locale, const QTimeZone& zone)
{
    const QString start = shortTime(entry.started, locale, zone);
    // A single change under a minute long shows one time even when it crosses a minute: 10:04:50
    // to 10:05:20 gives the start alone. With two or more changes the same span goes on to the
    // range below.
    if (entry.changes <= 1 && entry.started.secsTo(entry.ended) < 60)
        return start;
    const QString end = shortTime(entry.ended, locale, zone);
    // The written texts are compared, not the instants, so several changes within one minute don't
    // come out as a range with the same time on both sides.
    if (end == start)
        return start;
    return start + u'–' + end;
}

} // namespace Lumivane::ActivityRow
