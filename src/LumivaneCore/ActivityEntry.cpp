#include "ActivityEntry.h"

#include "JSONCoding.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <cmath>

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

} // namespace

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

} // namespace Lumivane
