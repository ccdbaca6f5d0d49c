#pragma once

#include "JSONCoding.h"

#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <concepts>
#include <optional>
#include <utility>

namespace Lumivane::JSONRead {

// Leaf decoders for the stored files, beside the shared ones of JSONCoding. Each takes one JSON value
// and gives the value it holds, or nothing when the value has the wrong type or does not fit.

// A missing member and a JSON null read the same way everywhere: as "not given".
inline bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

std::optional<bool> boolean(const QJsonValue& value);

// Any finite JSON number.
std::optional<double> number(const QJsonValue& value);

// A whole JSON number that fits T ("2.0" reads as 2).
template<std::integral T>
std::optional<T> integer(const QJsonValue& value)
{
    const std::optional<qint64> whole = JSONCoding::decodeInteger(value);
    if (!whole || !std::in_range<T>(*whole))
        return std::nullopt;
    return static_cast<T>(*whole);
}

// A number read as T: any finite number for a floating type, a whole number that fits for an integer.
template<typename T>
std::optional<T> numeric(const QJsonValue& value)
{
    if constexpr (std::floating_point<T>)
        return number(value);
    else
        return integer<T>(value);
}

// A UUID written as 8-4-4-4-12 hexadecimal digits, in either case, without braces.
std::optional<QUuid> uuid(const QJsonValue& value);
// The written form: upper-case, without braces.
QString uuidText(const QUuid& uuid);

// A short excerpt of a value for an error message.
QString excerpt(const QJsonValue& value);

} // namespace Lumivane::JSONRead
