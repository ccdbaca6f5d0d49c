/*
 * Converts a window's place to a JSON object of four numbers and back. Both directions must use
 * the same key names, or saved places stop loading.
 */
#include "WindowPlace.h"

#include "JSONCoding.h"

#include <QJsonObject>

namespace Lumivane {

QJsonValue WindowPlace::toJson() const
{
    return QJsonObject {
        { QStringLiteral("x"), x },
        { QStringLiteral("y"), y },
        { QStringLiteral("width"), width },
        { QStringLiteral("height"), height },
    };
}

std::optional<WindowPlace> WindowPlace::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const auto x = JSONCoding::decodeNumber(object.value(QLatin1String("x")));
    const auto y = JSONCoding::decodeNumber(object.value(QLatin1String("y")));
    const auto width = JSONCoding::decodeNumber(object.value(QLatin1String("width")));
    const auto height = JSONCoding::decodeNumber(object.value(QLatin1String("height")));
    // Tests whether each number was decoded, not its value, so an x or y of 0 is accepted. One
    // failure rejects the whole place instead of filling in a default.
    if (!x || !y || !width || !height)
        return std::nullopt;
    return WindowPlace { *x, *y, *width, *height };
}

} // namespace Lumivane
