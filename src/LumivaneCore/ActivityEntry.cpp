#include "ActivityEntry.h"

#include "ActivityEntryDecoding.h"
#include "JSONCoding.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Lumivane {

namespace {

// Absent and null both mean "none"; any other value must decode.
template<typename T, typename Decode>
bool decodeOptional(const QJsonObject& object, const char* key, Decode decode, std::optional<T>& result)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        result.reset();
        return true;
    }
    result = decode(value);
    return result.has_value();
}

void appendMember(QByteArray& line, const char* key, const QByteArray& value)
{
    if (line.size() > 1)
        line.append(',');
    line.append('"').append(key).append("\":").append(value);
}

// The value of `count` decimal digits at `text[at]`, or -1 when one of them is not a digit.
int digitsAt(QByteArrayView text, qsizetype at, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A line exactly as toJsonLine() writes it, read without building a JSON document: the log holds
// many thousands of them. Any doubt (escapes, text beyond ASCII, spaces, unknown or repeated keys, a
// value of another type, other number or date forms) gives up and leaves the line to the general
// reader, so that what this accepts it reads exactly as the general reader would.
class FastLineReader
{
public:
    // Takes the line apart: one flat object of known keys, each once, whose values are strings of
    // printable ASCII without escapes or bare words of number and literal characters. Such a line means
    // the same to any JSON reader, if it reads at all.
    explicit FastLineReader(QByteArrayView line)
        : m_line(line)
    {
        m_flat = scan();
    }

    bool isFlat() const { return m_flat; }

    // When the entry started, in milliseconds since the epoch, if written as toJsonLine() writes it.
    std::optional<qint64> startedMSecs() const
    {
        return has(startedKey) ? msecs(m_values[startedKey]) : std::nullopt;
    }

    std::optional<ActivityEntry> entry() const
    {
        if (!m_flat)
            return std::nullopt;
        const std::optional<QString> id = text(idKey);
        const std::optional<ActivityKind> kind = this->kind();
        const std::optional<QString> subject = text(subjectKey);
        const std::optional<QDateTime> started = date(startedKey);
        const std::optional<QDateTime> ended = date(endedKey);
        const std::optional<qint64> changes = has(changesKey) ? integer(m_values[changesKey]) : std::nullopt;
        if (!id || !kind || !subject || !started || !ended || !changes)
            return std::nullopt;
        ActivityEntry entry { *id, *kind, *subject, {}, {}, {}, *started, *ended, *changes };
        if (!optionalNumber(fromKey, entry.from) || !optionalNumber(toKey, entry.to)
            || !optionalText(detailKey, entry.detail))
            return std::nullopt;
        return entry;
    }

private:
    enum Key
    {
        idKey,
        kindKey,
        subjectKey,
        fromKey,
        toKey,
        detailKey,
        startedKey,
        endedKey,
        changesKey,
        keyCount,
    };
    static constexpr std::array<QByteArrayView, keyCount> keys { "id", "kind", "subject", "from", "to",
        "detail", "started", "ended", "changes" };

    bool scan()
    {
        if (!isPlain(m_line) || !take('{'))
            return false;
        do {
            const std::optional<QByteArrayView> name = string();
            if (!name || !take(':'))
                return false;
            const std::optional<Key> key = keyNamed(*name);
            if (!key)
                return false;
            const unsigned bit = 1U << *key;
            const std::optional<QByteArrayView> value = this->value();
            if ((m_seen & bit) || !value)
                return false;
            m_seen |= bit;
            m_values[*key] = *value;
        } while (take(','));
        return take('}') && m_at == m_line.size();
    }

    static std::optional<Key> keyNamed(QByteArrayView name)
    {
        for (size_t key = 0; key < keys.size(); ++key) {
            if (name.size() == keys[key].size()
                && std::memcmp(name.data(), keys[key].data(), size_t(name.size())) == 0)
                return Key(key);
        }
        return std::nullopt;
    }

    bool take(char c)
    {
        if (m_at >= m_line.size() || m_line[m_at] != c)
            return false;
        ++m_at;
        return true;
    }

    // Printable ASCII without a backslash, so that no string holds an escape or needs decoding.
    static bool isPlain(QByteArrayView line)
    {
        // Without branching on each byte, which lets the compiler take many at a time.
        unsigned char bad = 0;
        for (const char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            bad |= static_cast<unsigned char>(static_cast<unsigned char>(byte - 0x20) > 0x5e)
                | static_cast<unsigned char>(byte == '\\');
        }
        return bad == 0;
    }

    // A string, without its quotes; the line is plain.
    std::optional<QByteArrayView> string()
    {
        if (!take('"'))
            return std::nullopt;
        const char* const begin = m_line.data() + m_at;
        const auto* const quote
            = static_cast<const char*>(std::memchr(begin, '"', size_t(m_line.size() - m_at)));
        if (!quote)
            return std::nullopt;
        m_at += (quote - begin) + 1;
        return QByteArrayView(begin, quote - begin);
    }

    // A string with its quotes, or a bare word such as a number or null (checked when read).
    std::optional<QByteArrayView> value()
    {
        const qsizetype start = m_at;
        if (m_at < m_line.size() && m_line[m_at] == '"') {
            if (!string())
                return std::nullopt;
            return m_line.sliced(start, m_at - start);
        }
        while (m_at < m_line.size()) {
            const char c = m_line[m_at];
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '.' || c == '+' || c == '-'
                    || c == 'E'))
                break;
            ++m_at;
        }
        if (m_at == start)
            return std::nullopt;
        return m_line.sliced(start, m_at - start);
    }

    bool has(Key key) const { return m_seen & (1U << key); }
    bool isNull(Key key) const { return !has(key) || m_values[key] == "null"; }

    std::optional<ActivityKind> kind() const
    {
        // Widened on the stack: every kind's name is short, and the name is read for each line.
        const QByteArrayView value = m_values[kindKey];
        std::array<char16_t, 32> name {};
        if (!has(kindKey) || !value.startsWith('"') || value.size() - 2 > qsizetype(name.size()))
            return std::nullopt;
        const QByteArrayView latin1 = value.sliced(1, value.size() - 2);
        std::copy(latin1.begin(), latin1.end(), name.begin());
        return activityKindFromRawValue(QStringView(name.data(), latin1.size()));
    }

    std::optional<QString> text(Key key) const
    {
        const QByteArrayView value = m_values[key];
        if (!has(key) || !value.startsWith('"'))
            return std::nullopt;
        return QString::fromLatin1(value.sliced(1, value.size() - 2));
    }

    bool optionalText(Key key, std::optional<QString>& result) const
    {
        if (isNull(key))
            return true;
        result = text(key);
        return result.has_value();
    }

    bool optionalNumber(Key key, std::optional<double>& result) const
    {
        if (isNull(key))
            return true;
        result = number(m_values[key]);
        return result.has_value();
    }

    std::optional<QDateTime> date(Key key) const
    {
        const std::optional<qint64> at = has(key) ? msecs(m_values[key]) : std::nullopt;
        if (!at)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(*at, Qt::UTC);
    }

    // Digits without a sign or leading zeros, with or without a fraction and without an exponent, short
    // enough that no double can overflow or underflow on them: both readers then round to the nearest
    // double.
    static std::optional<double> number(QByteArrayView token)
    {
        if (token.isEmpty() || token.size() > 20)
            return std::nullopt;
        qsizetype at = 0;
        const auto digitRun = [&] {
            const qsizetype start = at;
            while (at < token.size() && token[at] >= '0' && token[at] <= '9')
                ++at;
            return at - start;
        };
        const qsizetype whole = digitRun();
        if (whole == 0 || (whole > 1 && token[0] == '0'))
            return std::nullopt;
        if (at < token.size()) {
            if (token[at] != '.')
                return std::nullopt;
            ++at;
            if (digitRun() == 0 || at != token.size())
                return std::nullopt;
        }
        double value = 0;
        const auto [end, error] = std::from_chars(token.begin(), token.end(), value);
        if (error != std::errc() || end != token.end() || !std::isfinite(value))
            return std::nullopt;
        return value;
    }

    // Up to 18 digits without a sign or leading zeros.
    static std::optional<qint64> integer(QByteArrayView token)
    {
        if (token.isEmpty() || token.size() > 18 || (token.size() > 1 && token[0] == '0'))
            return std::nullopt;
        qint64 value = 0;
        for (const char c : token) {
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        return value;
    }

    // "yyyy-MM-ddTHH:mm:ssZ" with its quotes, the only form toJsonLine() writes, as milliseconds since
    // the epoch.
    static std::optional<qint64> msecs(QByteArrayView value)
    {
        if (value.size() != 22 || value[0] != '"' || value[21] != '"')
            return std::nullopt;
        const QByteArrayView text = value.sliced(1, 20);
        if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':'
            || text[19] != 'Z')
            return std::nullopt;
        const int year = digitsAt(text, 0, 4);
        const int month = digitsAt(text, 5, 2);
        const int dayOfMonth = digitsAt(text, 8, 2);
        const int hour = digitsAt(text, 11, 2);
        const int minute = digitsAt(text, 14, 2);
        const int second = digitsAt(text, 17, 2);
        if (year < 0 || month < 0 || dayOfMonth < 0 || hour < 0 || minute < 0 || second < 0)
            return std::nullopt;
        const QDate day(year, month, dayOfMonth);
        const QTime time(hour, minute, second);
        if (!day.isValid() || !time.isValid())
            return std::nullopt;
        constexpr qint64 epochDay = 2440588; // 1970-01-01
        constexpr qint64 msecsPerDay = 86'400'000;
        return (day.toJulianDay() - epochDay) * msecsPerDay + time.msecsSinceStartOfDay();
    }

    const QByteArrayView m_line;
    qsizetype m_at = 0;
    std::array<QByteArrayView, keyCount> m_values;
    unsigned m_seen = 0;
    bool m_flat = false;
};

// The reader for any line: a JSON document, keys in any order, unknown keys ignored.
std::optional<ActivityEntry> readJson(QByteArrayView line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    const auto id = JSONCoding::decodeString(object.value(QLatin1String("id")));
    const auto kindText = JSONCoding::decodeString(object.value(QLatin1String("kind")));
    const auto kind = kindText ? activityKindFromRawValue(*kindText) : std::nullopt;
    const auto subject = JSONCoding::decodeString(object.value(QLatin1String("subject")));
    const auto started = JSONCoding::decodeDate(object.value(QLatin1String("started")));
    const auto ended = JSONCoding::decodeDate(object.value(QLatin1String("ended")));
    const auto changes = JSONCoding::decodeInteger(object.value(QLatin1String("changes")));
    if (!id || !kind || !subject || !started || !ended || !changes)
        return std::nullopt;

    ActivityEntry entry { *id, *kind, *subject, {}, {}, {}, *started, *ended, *changes };
    if (!decodeOptional(object, "from", JSONCoding::decodeNumber, entry.from)
        || !decodeOptional(object, "to", JSONCoding::decodeNumber, entry.to)
        || !decodeOptional(object, "detail", JSONCoding::decodeString, entry.detail))
        return std::nullopt;
    return entry;
}

} // namespace

namespace ActivityEntryDecoding {

std::optional<ActivityEntry> readWrittenForm(QByteArrayView line)
{
    return FastLineReader(line).entry();
}

std::optional<ActivityEntry> readAnyForm(QByteArrayView line)
{
    return readJson(line);
}

std::optional<ActivityEntry> readStartedSince(QByteArrayView line, qint64 since)
{
    const FastLineReader reader(line);
    if (reader.isFlat()) {
        // No other start can be read from this line, whether or not the rest reads.
        const std::optional<qint64> started = reader.startedMSecs();
        if (started && *started < since)
            return std::nullopt;
        if (std::optional<ActivityEntry> entry = reader.entry())
            return entry;
    }
    std::optional<ActivityEntry> entry = readAnyForm(line);
    if (!entry || entry->started.toMSecsSinceEpoch() < since)
        return std::nullopt;
    return entry;
}

} // namespace ActivityEntryDecoding

bool ActivityEntry::isNoOp() const
{
    // std::round takes halves away from zero.
    return from && to && std::round(*from * 100) == std::round(*to * 100);
}

QString ActivityEntry::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QByteArray> ActivityEntry::toJsonLine() const
{
    if (!started.isValid() || !ended.isValid())
        return std::nullopt;
    const auto text
        = [](const QJsonValue& value) { return JSONCoding::serialize(value, JSONCoding::Layout::compact); };

    // Written by hand: a JSON object would put its keys in alphabetical order.
    QByteArray line("{");
    const std::pair<const char*, std::optional<QJsonValue>> members[] = {
        { "id", QJsonValue(id) },
        { "kind", QJsonValue(rawValue(kind)) },
        { "subject", QJsonValue(subject) },
        { "from", from ? std::optional(QJsonValue(*from)) : std::nullopt },
        { "to", to ? std::optional(QJsonValue(*to)) : std::nullopt },
        { "detail", detail ? std::optional(QJsonValue(*detail)) : std::nullopt },
        { "started", JSONCoding::encodeDate(started) },
        { "ended", JSONCoding::encodeDate(ended) },
        { "changes", QJsonValue(changes) },
    };
    for (const auto& [key, value] : members) {
        if (!value)
            continue;
        const std::optional<QByteArray> encoded = text(*value);
        if (!encoded)
            return std::nullopt;
        appendMember(line, key, *encoded);
    }
    line.append('}');
    return line;
}

std::optional<ActivityEntry> ActivityEntry::fromJsonLine(QByteArrayView line)
{
    if (std::optional<ActivityEntry> entry = ActivityEntryDecoding::readWrittenForm(line))
        return entry;
    return ActivityEntryDecoding::readAnyForm(line);
}

} // namespace Lumivane
