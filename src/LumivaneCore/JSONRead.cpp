/*
 * Reads single JSON values as a bool, a finite double or a UUID, and turns UUIDs and arbitrary
 * values into text. The readers give nothing on a mismatch instead of a default, which leaves
 * JSONObjectReader to fail the object or fall back. It then quotes the refused value through
 * excerpt(). No state is shared between calls.
 */
#include "JSONRead.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace Lumivane::JSONRead {

std::optional<bool> boolean(const QJsonValue& value)
{
    // toBool() gives false for other types too, so without this test a wrong type would read as
    // false.
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<double> number(const QJsonValue& value)
{
    const std::optional<double> number = JSONCoding::decodeNumber(value);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

std::optional<QUuid> uuid(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.size() != 36)
        return std::nullopt;
    // Hyphens belong at 8, 13, 18 and 23, hexadecimal digits elsewhere; checking here keeps a
    // malformed text from becoming fromString()'s null UUID.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool wanted = (i == 8 || i == 13 || i == 18 || i == 23)
            ? c == u'-'
            : (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!wanted)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QString excerpt(const QJsonValue& value)
{
    QString text;
    switch (value.type()) {
    case QJsonValue::Object:
        text = QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        break;
    case QJsonValue::Array:
        text = QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        break;
    case QJsonValue::String:
        text = QLatin1Char('"') + value.toString() + QLatin1Char('"');
        break;
    case QJsonValue::Double:
        text = QString::number(value.toDouble(), 'g', 17);
        break;
    case QJsonValue::Bool:
        text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case QJsonValue::Null:
        text = QStringLiteral("null");
        break;
    case QJsonValue::Undefined:
        text = QStringLiteral("nothing");
        break;
    }
    constexpr qsizetype limit = 40;
    // The quotes count towards the limit: a 50-character string keeps its opening quote and 39
    // characters, then "...".
    if (text.size() > limit)
        text = text.left(limit) + QStringLiteral("...");
    return text;
}

} // namespace Lumivane::JSONRead
