/*
 * Turns a display's identity into a text key and to and from JSON. toJson() writes all six fields,
 * and fromJson() rebuilds an identity from them only after checking types and ranges, so damaged
 * input gives nothing rather than a half-filled identity. The name and the built-in flag are saved
 * but do not enter the key.
 */
#include "DisplayIdentity.h"

#include <cmath>
#include <limits>

namespace Lumivane {

namespace {

// A JSON number that is a whole number and fits Integer. JSON numbers are doubles, so a fraction or an
// out-of-range value is refused rather than truncated.
template<typename Integer>
std::optional<Integer> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number)
        return std::nullopt;
    // Both limits of a 32-bit type are exact as doubles: for std::uint32_t 4294967295 passes,
    // while -1 and 4294967296 are refused before the cast, which would be undefined for them.
    if (number < double(std::numeric_limits<Integer>::min())
        || number > double(std::numeric_limits<Integer>::max()))
        return std::nullopt;
    return Integer(number);
}

} // namespace

QString DisplayIdentity::key() const
{
    // The widths are minimums: vendor 0x610, model 0xA0 and serial 0 give "0610-00A0-00000000",
    // and a larger vendor or model simply prints more digits.
    QString key = QString::asprintf("%04X-%04X-%08X", unsigned(vendor), unsigned(model), unsigned(serial));
    // Ordinal 1 gives "#2"; widening first keeps the addition from overflowing.
    if (ordinal != 0)
        key += u'#' + QString::number(qint64(ordinal) + 1);
    return key;
}

bool DisplayIdentity::isStreamed() const
{
    return !isBuiltIn && (vendor > 0xFFFF || model > 0xFFFF);
}

QJsonObject DisplayIdentity::toJson() const
{
    return {
        { QStringLiteral("vendor"), qint64(vendor) },
        { QStringLiteral("model"), qint64(model) },
        { QStringLiteral("serial"), qint64(serial) },
        { QStringLiteral("name"), name },
        { QStringLiteral("isBuiltIn"), isBuiltIn },
        { QStringLiteral("ordinal"), ordinal },
    };
}

std::optional<DisplayIdentity> DisplayIdentity::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();

    const auto vendor = wholeNumber<std::uint32_t>(object.value(u"vendor"));
    const auto model = wholeNumber<std::uint32_t>(object.value(u"model"));
    const auto serial = wholeNumber<std::uint32_t>(object.value(u"serial"));
    const QJsonValue name = object.value(u"name");
    const QJsonValue isBuiltIn = object.value(u"isBuiltIn");
    if (!vendor || !model || !serial || !name.isString() || !isBuiltIn.isBool())
        return std::nullopt;

    DisplayIdentity identity { *vendor, *model, *serial, name.toString(), isBuiltIn.toBool(), 0 };
    // A missing ordinal means the display has no identical twin.
    const QJsonValue ordinal = object.value(u"ordinal");
    // Absent and null both leave ordinal 0, but a present value such as 1.5 rejects the whole
    // identity.
    if (!ordinal.isUndefined() && !ordinal.isNull()) {
        const auto number = wholeNumber<int>(ordinal);
        if (!number)
            return std::nullopt;
        identity.ordinal = *number;
    }
    return identity;
}

} // namespace Lumivane
