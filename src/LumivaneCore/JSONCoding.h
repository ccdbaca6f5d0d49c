#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <optional>

namespace Lumivane {

// The JSON conventions every file of the application shares.
namespace JSONCoding {

// Dates are ISO 8601 internet date-time in UTC with whole seconds and "Z": 2025-03-04T05:06:07Z.
// Milliseconds are dropped. An invalid date gives an empty text, which parseDate() turns down.
QString dateText(const QDateTime& date);
// Reads an internet date-time: date, "T", time with whole seconds, and "Z" or a numeric offset such
// as "+01:00". Anything else, fractional seconds included, is not a date. The result is in UTC.
std::optional<QDateTime> parseDate(QStringView text);

QJsonValue encodeDate(const QDateTime& date);
std::optional<QDateTime> decodeDate(const QJsonValue& value);

// Strict readers: a value of another JSON type (null included) gives nothing.
std::optional<QString> decodeString(const QJsonValue& value);
// Any finite number.
std::optional<double> decodeNumber(const QJsonValue& value);
// A whole number that fits 64 bits; 3.0 is one, 3.5 is not.
std::optional<qint64> decodeInteger(const QJsonValue& value);

enum class Layout
{
    pretty, // indented, one member per line
    compact, // no spaces and no line breaks
};

// Any value as JSON text, object keys in ascending order. Fails for an undefined value and for
// numbers that JSON cannot hold (infinities, NaN) anywhere inside it.
std::optional<QByteArray> serialize(const QJsonValue& value, Layout layout);
// Any JSON text, whatever its root (an object, an array, a string...), after a UTF-8 byte-order mark
// if there is one. A number beyond a double's range reads as the nearest double: an infinity, which
// every number reader turns down, or zero. On failure, fills `error` with a description when it is
// given.
std::optional<QJsonValue> parse(QByteArrayView bytes, QString* error = nullptr);

} // namespace JSONCoding

} // namespace Lumivane
