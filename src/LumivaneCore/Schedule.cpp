/*
 * Finds when a schedule fires next and converts schedules to and from JSON. nextFire() walks the
 * local days in order, drops those whose weekday is not chosen and asks candidate() for the day's
 * instant, which comes from wallClockInstant() for a clock time or from SolarTimes for a sun
 * event. The first instant later than the given one wins. Nothing is remembered between calls, so
 * the caller supplies the time, the zone and the place. Decoding checks types and structure, while
 * a clock time's range is checked only when an instant is worked out.
 */
#include "Schedule.h"

#include "Build.h"
#include "JSONObjectReader.h"

#include <QJsonArray>
#include <vector>

namespace Lumivane {

namespace {

constexpr qint64 secondsPerDay = 86400;
constexpr qint64 minutesPerDay = 24 * 60;
// Today and the seven days after it. A schedule for Mondays at 08:00, asked on a Monday at 09:00,
// is found only on the eighth day.
constexpr qint64 daysSearched = 8;

QDateTime utcInstant(qint64 secondsSinceEpoch)
{
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, QTimeZone::utc());
}

// The instant at which the wall clock in `zone` shows `time` on `day`. A time that the clocks skip
// when they go forward gives the first instant after the gap; a time that they show twice when they
// go back gives its first occurrence. Worked out from the zone's offsets rather than left to
// QDateTime, whose choice in a gap differs between Qt versions.
std::optional<QDateTime> wallClockInstant(QDate day, QTime time, const QTimeZone& zone)
{
    // The wall time is read as if it were UTC, so subtracting a zone offset from it gives the real
    // instant.
    const qint64 wall = QDateTime(day, time, QTimeZone::utc()).toSecsSinceEpoch();
    // Two days on either side is more than any UTC offset, so a clock change that could affect
    // this wall time is in the list.
    const QDateTime from = utcInstant(wall - 2 * secondsPerDay);
    const QTimeZone::OffsetDataList transitions
        = zone.transitions(from, utcInstant(wall + 2 * secondsPerDay));

    // The offset at the start of the window and the one after each change are all the offsets that
    // can apply.
    std::vector<int> offsets { zone.offsetFromUtc(from) };
    for (const QTimeZone::OffsetData& transition : transitions)
        offsets.push_back(transition.offsetFromUtc);

    std::optional<qint64> first;
    // An offset counts only if the zone really uses it at the instant it leads to. When clocks go
    // back from +2 to +1 at 01:00 UTC, 02:30 fits both 00:30 and 01:30 UTC, and the earlier one is
    // kept.
    for (const int offset : offsets) {
        const qint64 instant = wall - offset;
        if (zone.offsetFromUtc(utcInstant(instant)) == offset && (!first || instant < *first))
            first = instant;
    }
    if (first)
        return utcInstant(*first);

    // No offset fitted, so the time lies in a gap. When clocks go forward from +1 to +2 at 01:00
    // UTC, the wall times from 02:00 up to 03:00 are skipped, and 02:30 gives 01:00 UTC, which the
    // clock shows as 03:00.
    for (const QTimeZone::OffsetData& transition : transitions) {
        const qint64 change = transition.atUtc.toSecsSinceEpoch();
        // One second before the change the old offset still holds.
        const int before = zone.offsetFromUtc(utcInstant(change - 1));
        if (change + before <= wall && wall < change + transition.offsetFromUtc)
            return utcInstant(change);
    }
    return std::nullopt;
}

// The instant at which the trigger fires for one day, or nothing when that day has none: a clock
// time out of range, no place given, or a sun that does not rise or set. nextFire() then goes on
// to the next day.
std::optional<QDateTime> candidate(const Schedule::Trigger& trigger, QDate day, const QTimeZone& zone,
    const std::optional<SolarTimes>& solar)
{
    switch (trigger.kind()) {
    case Schedule::Trigger::Kind::time: {
        const int minutes = trigger.minutes();
        if (minutes < 0 || minutes >= 24 * 60)
            return std::nullopt;
        return wallClockInstant(day, QTime(minutes / 60, minutes % 60), zone);
    }
    case Schedule::Trigger::Kind::sunrise:
    case Schedule::Trigger::Kind::sunset: {
        if (!solar)
            return std::nullopt;
        const std::optional<QDateTime> event = trigger.kind() == Schedule::Trigger::Kind::sunrise
            ? solar->sunrise(day, zone)
            : solar->sunset(day, zone);
        if (!event)
            return std::nullopt;
        // Widened before the multiplication, since a large offset in seconds would overflow an
        // int.
        return event->addSecs(qint64 { trigger.offsetMinutes() } * 60);
    }
    }
    return std::nullopt;
}

// One element that is not an integer fails the whole list. Duplicates merge, and an empty array
// stays an empty set, which nextFire() takes as every day.
std::optional<std::set<int>> weekdaySet(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    std::set<int> weekdays;
    for (const QJsonValue& element : value.toArray()) {
        const std::optional<int> weekday = JSONRead::integer<int>(element);
        if (!weekday)
            return std::nullopt;
        weekdays.insert(*weekday);
    }
    return weekdays;
}

} // namespace

QString Schedule::Trigger::kindKey(Kind kind)
{
    switch (kind) {
    case Schedule::Trigger::Kind::time:
        return QStringLiteral("time");
    case Schedule::Trigger::Kind::sunrise:
        return QStringLiteral("sunrise");
    case Schedule::Trigger::Kind::sunset:
        return QStringLiteral("sunset");
    }
    return {};
}

// Sunday goes from 7 to 1, Monday from 1 to 2 and Saturday from 6 to 7. An invalid date has day 0
// and would pass for Sunday, so check the date first, as nextFire() does.
int Schedule::weekdayNumber(QDate date)
{
    return date.dayOfWeek() % 7 + 1;
}

QString Schedule::Trigger::label() const
{
    if (m_kind == Kind::time) {
        const int hour = m_value / 60;
        const int minute = m_value % 60;
        // Hours 0 and 12 both show as 12: minute 0 reads "12:00 AM" and minute 735 "12:15 PM".
        const int shownHour = hour % 12 == 0 ? 12 : hour % 12;
        return QString::asprintf("%d:%02d %s", shownHour, minute, m_value < 720 ? "AM" : "PM");
    }
    const QString event = kindKey(m_kind);
    if (m_value == 0)
        return QStringLiteral("At ") + event;
    // Widened before negating, because the lowest int has no positive counterpart.
    const qint64 magnitude = m_value < 0 ? -qint64 { m_value } : qint64 { m_value };
    return QStringLiteral("%1 %2 %3 %4")
        .arg(magnitude)
        .arg(magnitude == 1 ? QStringLiteral("minute") : QStringLiteral("minutes"))
        .arg(m_value < 0 ? QStringLiteral("before") : QStringLiteral("after"))
        .arg(event);
}

QString Schedule::Trigger::label(const QLocale& locale) const
{
    if (m_kind != Kind::time)
        return label();
    return locale.toString(QTime(m_value / 60, m_value % 60), Build::hourMinuteFormat(locale));
}

QJsonObject Schedule::Trigger::toJson() const
{
    const QString payloadKey
        = m_kind == Kind::time ? QStringLiteral("minutes") : QStringLiteral("offsetMinutes");
    return QJsonObject { { kindKey(m_kind), QJsonObject { { payloadKey, m_value } } } };
}

Decoded<Schedule::Trigger> Schedule::Trigger::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return DecodeError { {}, QStringLiteral("expected an object") };
    const QJsonObject object = value.toObject();
    // The member's name is the kind, so a second member would leave the kind undecided. This check
    // also makes begin() below valid.
    if (object.size() != 1)
        return DecodeError { {}, QStringLiteral("Invalid number of keys found, expected one.") };

    const QString key = object.begin().key();
    const QJsonValue payload = object.begin().value();
    Kind kind;
    if (key == QLatin1String("time"))
        kind = Kind::time;
    else if (key == QLatin1String("sunrise"))
        kind = Kind::sunrise;
    else if (key == QLatin1String("sunset"))
        kind = Kind::sunset;
    else
        return DecodeError { key, QStringLiteral("unknown trigger") };

    if (!payload.isObject())
        return DecodeError { key, QStringLiteral("expected an object") };
    JSONObjectReader reader(payload.toObject());
    const int number
        = reader.required(kind == Kind::time ? QStringLiteral("minutes") : QStringLiteral("offsetMinutes"),
            JSONRead::integer<int>);
    // The reader saw only the payload, so its error is passed on through inside() with the kind's
    // key.
    const Decoded<Trigger> decoded = reader.finish(Trigger(kind, number));
    if (!decoded)
        return decoded.error().inside(key);
    return decoded;
}

std::optional<QDateTime> Schedule::nextFire(
    const QDateTime& after, const QTimeZone& zone, const std::optional<SolarTimes>& solar) const
{
    if (!enabled || !after.isValid() || !zone.isValid())
        return std::nullopt;
    // Days are counted from the date in `zone`, which can differ from the UTC date.
    const QDate today = after.toTimeZone(zone).date();
    // The days whose sunrise or sunset, moved by the offset, can fall within the week ahead: whole days
    // of offset shift them, and the rest can carry the day before's event past midnight.
    qint64 first = 0;
    qint64 last = daysSearched - 1;
    if (trigger.kind() != Trigger::Kind::time) {
        const qint64 minutes = trigger.offsetMinutes();
        // Division rounded down, where plain integer division rounds towards zero: -1 and -1440
        // minutes both give -1, and -1441 gives -2.
        const qint64 wholeDays
            = minutes >= 0 ? minutes / minutesPerDay : -((-minutes - 1) / minutesPerDay) - 1;
        // An offset of 30 minutes searches days -1 to 7, and one of -30 minutes days 0 to 8.
        first = -wholeDays - 1;
        last -= wholeDays;
    }
    // Later days give later instants, so the first match is the earliest.
    for (qint64 offset = first; offset <= last; ++offset) {
        const QDate day = today.addDays(offset);
        if (!day.isValid())
            continue;
        if (!weekdays.empty() && !weekdays.contains(weekdayNumber(day)))
            continue;
        const std::optional<QDateTime> fire = candidate(trigger, day, zone, solar);
        // Strictly later, so asking again with the instant just returned moves on to the next
        // firing.
        if (fire && fire->isValid() && *fire > after)
            return fire;
    }
    return std::nullopt;
}

QJsonObject Schedule::toJson() const
{
    // The set iterates in ascending order, so equal schedules write equal arrays.
    QJsonArray days;
    for (const int weekday : weekdays)
        days.append(weekday);
    return QJsonObject {
        { QStringLiteral("id"), JSONRead::uuidText(id) },
        { QStringLiteral("enabled"), enabled },
        { QStringLiteral("presetID"), JSONRead::uuidText(presetID) },
        { QStringLiteral("trigger"), trigger.toJson() },
        { QStringLiteral("weekdays"), days },
    };
}

Decoded<Schedule> Schedule::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return DecodeError { {}, QStringLiteral("expected an object") };
    JSONObjectReader reader(value.toObject());
    Schedule schedule;
    schedule.id = reader.required(QStringLiteral("id"), JSONRead::uuid);
    schedule.enabled = reader.required(QStringLiteral("enabled"), JSONRead::boolean);
    schedule.presetID = reader.required(QStringLiteral("presetID"), JSONRead::uuid);
    schedule.trigger = reader.required(QStringLiteral("trigger"), Trigger::fromJson);
    schedule.weekdays = reader.required(QStringLiteral("weekdays"), weekdaySet);
    // finish() comes after the last read, as it decides between the filled schedule and an error.
    return reader.finish(std::move(schedule));
}

} // namespace Lumivane
