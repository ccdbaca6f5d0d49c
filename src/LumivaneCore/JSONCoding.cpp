#include "JSONCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTimeZone>
#include <QUuid>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace Lumivane::JSONCoding {

namespace {

// The value of `count` decimal digits at `text[at]`, or -1 when one of them is not a digit.
int digits(QStringView text, qsizetype at, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[at + i];
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

bool isFinite(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return std::isfinite(value.toDouble());
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        return std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return isFinite(v); });
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        return std::all_of(object.begin(), object.end(), [](const QJsonValue& v) { return isFinite(v); });
    }
    default:
        return true;
    }
}

// Some editors begin a UTF-8 file with a byte-order mark; it is no part of the JSON.
constexpr QByteArrayView byteOrderMark("\xEF\xBB\xBF");

// At most this many numbers beyond a double's range are read in one text; more make it unreadable.
constexpr int outOfRangeLimit = 64;

bool isNumberByte(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Whether `token` is a number as JSON writes it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJSONNumber(QByteArrayView token)
{
    qsizetype at = 0;
    const auto digitsFrom = [&token, &at] {
        const qsizetype start = at;
        while (at < token.size() && token[at] >= '0' && token[at] <= '9')
            ++at;
        return at - start;
    };
    if (at < token.size() && token[at] == '-')
        ++at;
    const qsizetype start = at;
    const qsizetype whole = digitsFrom();
    if (whole == 0 || (whole > 1 && token[start] == '0'))
        return false;
    if (at < token.size() && token[at] == '.') {
        ++at;
        if (digitsFrom() == 0)
            return false;
    }
    if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
        ++at;
        if (at < token.size() && (token[at] == '+' || token[at] == '-'))
            ++at;
        if (digitsFrom() == 0)
            return false;
    }
    return at == token.size();
}

// Whether a JSON number too large or too small for a double is above its range (rather than too
// close to zero): the power of ten of its first significant digit is positive.
bool isAboveRange(QByteArrayView token)
{
    const qsizetype exponentAt = std::max(token.indexOf('e'), token.indexOf('E'));
    const QByteArrayView mantissa = exponentAt < 0 ? token : token.first(exponentAt);
    qint64 exponent = 0;
    if (exponentAt >= 0) {
        const QByteArrayView digits = token.sliced(exponentAt + 1);
        const bool negative = digits.startsWith('-');
        for (const char c : digits) {
            if (c >= '0' && c <= '9')
                exponent = std::min<qint64>(exponent * 10 + (c - '0'), 1'000'000'000);
        }
        if (negative)
            exponent = -exponent;
    }
    const qsizetype point = mantissa.indexOf('.');
    const qsizetype wholeEnd = point < 0 ? mantissa.size() : point;
    const qsizetype wholeStart = mantissa.startsWith('-') ? 1 : 0;
    qint64 power = wholeEnd - wholeStart - 1;
    for (qsizetype i = wholeStart; i < mantissa.size(); ++i) {
        if (mantissa[i] == '.')
            continue;
        if (mantissa[i] != '0')
            return power + exponent > 0;
        --power;
    }
    return false;
}

// Qt's parser rejects a whole text for one number that a double cannot hold. Such a number is read
// as the double nearest to it instead: zero for one too close to zero, and an infinity for one too
// large, which every reader of a number then turns down as it does any bad value. The infinity goes
// through the parser as a string no file holds, and is put in place afterwards.
class OutOfRangeNumbers
{
public:
    // Parses `text`, mending each number beyond range that the parser stops at.
    QJsonDocument parse(QByteArray& text, QJsonParseError& error)
    {
        for (int mended = 0;; ++mended) {
            QJsonDocument document = QJsonDocument::fromJson(text, &error);
            if (error.error != QJsonParseError::IllegalNumber || mended == outOfRangeLimit
                || !mend(text, error.offset))
                return document;
        }
    }

    // An offset in the mended text as an offset in the text before.
    qsizetype originalOffset(qsizetype offset) const
    {
        for (auto edit = m_edits.rbegin(); edit != m_edits.rend(); ++edit) {
            if (offset >= edit->at + edit->newLength)
                offset -= edit->newLength - edit->oldLength;
            else if (offset > edit->at)
                offset = edit->at;
        }
        return offset;
    }

    // The parsed value with the infinities in place.
    QJsonValue restore(const QJsonValue& value) const
    {
        if (m_positiveInfinity.isEmpty())
            return value;
        switch (value.type()) {
        case QJsonValue::String:
            if (value.toString() == m_positiveInfinity)
                return std::numeric_limits<double>::infinity();
            if (value.toString() == m_negativeInfinity)
                return -std::numeric_limits<double>::infinity();
            return value;
        case QJsonValue::Array: {
            QJsonArray array = value.toArray();
            for (auto element = array.begin(); element != array.end(); ++element)
                *element = restore(*element);
            return array;
        }
        case QJsonValue::Object: {
            QJsonObject object = value.toObject();
            for (auto member = object.begin(); member != object.end(); ++member)
                *member = restore(*member);
            return object;
        }
        default:
            return value;
        }
    }

private:
    // Replaces the number that ends at `end` when it lies beyond a double's range.
    bool mend(QByteArray& text, qsizetype end)
    {
        if (end <= 0 || end > text.size() || (end < text.size() && isNumberByte(text[end])))
            return false;
        qsizetype start = end;
        while (start > 0 && isNumberByte(text[start - 1]))
            --start;
        const QByteArrayView token = QByteArrayView(text).sliced(start, end - start);
        double value = 0;
        if (!isJSONNumber(token)
            || std::from_chars(token.begin(), token.end(), value).ec != std::errc::result_out_of_range)
            return false;

        QByteArray replacement("0");
        if (isAboveRange(token)) {
            if (m_positiveInfinity.isEmpty()) {
                const QString unique = QUuid::createUuid().toString(QUuid::WithoutBraces);
                m_positiveInfinity = QStringLiteral("out-of-range:+") + unique;
                m_negativeInfinity = QStringLiteral("out-of-range:-") + unique;
            }
            replacement
                = '"' + (token.startsWith('-') ? m_negativeInfinity : m_positiveInfinity).toLatin1() + '"';
        }
        text.replace(start, end - start, replacement);
        m_edits.push_back({ start, end - start, replacement.size() });
        return true;
    }

    struct Edit
    {
        qsizetype at;
        qsizetype oldLength;
        qsizetype newLength;
    };

    QString m_positiveInfinity;
    QString m_negativeInfinity;
    std::vector<Edit> m_edits;
};

} // namespace

QString dateText(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> parseDate(QStringView text)
{
    // yyyy-MM-ddTHH:mm:ss followed by Z (20 characters) or +hh:mm / -hh:mm (25 characters).
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    int offsetSeconds = 0;
    if (text.size() == 20) {
        if (text[19] != u'Z')
            return std::nullopt;
    } else {
        const QChar sign = text[19];
        const int offsetHours = digits(text, 20, 2);
        const int offsetMinutes = digits(text, 23, 2);
        if ((sign != u'+' && sign != u'-') || text[22] != u':' || offsetHours < 0 || offsetHours > 23
            || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (sign == u'-' ? -1 : 1);
    }
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

QJsonValue encodeDate(const QDateTime& date)
{
    return dateText(date);
}

std::optional<QDateTime> decodeDate(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return parseDate(value.toString());
}

std::optional<QString> decodeString(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<double> decodeNumber(const QJsonValue& value)
{
    // An infinity stands for a number too large for a double, which is no number it can read.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<qint64> decodeInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger() falls back to its argument for anything that is not a whole 64-bit number, so two
    // different fallbacks agree only on a real integer.
    const qint64 first = value.toInteger(0);
    if (first != value.toInteger(1))
        return std::nullopt;
    return first;
}

std::optional<QByteArray> serialize(const QJsonValue& value, Layout layout)
{
    if (value.isUndefined() || !isFinite(value))
        return std::nullopt;
    const auto format = layout == Layout::pretty ? QJsonDocument::Indented : QJsonDocument::Compact;
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(format);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(format);
    // A document holds only objects and arrays: write the value as a one-element array and take the
    // brackets off.
    QByteArray text = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    text = text.mid(1, text.size() - 2);
    if (layout == Layout::pretty)
        text.append('\n');
    return text;
}

std::optional<QJsonValue> parse(QByteArrayView bytes, QString* error)
{
    // Added to an offset in the text parsed, it gives the offset in `bytes`.
    qsizetype shift = 0;
    if (bytes.startsWith(byteOrderMark)) {
        bytes = bytes.sliced(byteOrderMark.size());
        shift = byteOrderMark.size();
    }
    qsizetype first = 0;
    while (first < bytes.size() && QChar::isSpace(uchar(bytes[first])))
        ++first;
    const bool container = first < bytes.size() && (bytes[first] == '{' || bytes[first] == '[');

    // Other roots go inside a one-element array, which must then hold exactly one value.
    QByteArray text;
    if (container) {
        text = bytes.toByteArray();
    } else {
        text.reserve(bytes.size() + 2);
        text.append('[').append(bytes.data(), bytes.size()).append(']');
        shift -= 1;
    }
    OutOfRangeNumbers numbers;
    QJsonParseError parseError {};
    const QJsonDocument document = numbers.parse(text, parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error) {
            const qsizetype offset
                = std::max<qsizetype>(0, numbers.originalOffset(parseError.offset) + shift);
            *error = QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(offset);
        }
        return std::nullopt;
    }
    if (!container && document.array().size() != 1) {
        if (error)
            *error = QStringLiteral("the file holds no single JSON value");
        return std::nullopt;
    }
    if (!container)
        return numbers.restore(document.array().first());
    return numbers.restore(
        document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
}

} // namespace Lumivane::JSONCoding
