/*
 * Turns a preset's levels into a JSON object and back. The two directions share nothing but the
 * member names, so a name changed in toJson() has to change in fromJson() too. Reading passes each
 * member through one JSONObjectReader, and its finish() gives the decoded result.
 */
#include "PresetValues.h"

#include "JSONObjectReader.h"

namespace Lumivane {

QJsonObject PresetValues::toJson() const
{
    QJsonObject json;
    // Each test asks whether the field is set, not what it holds: a brightness of 0 or a muted of
    // false is still written.
    if (brightness)
        json.insert(QStringLiteral("brightness"), *brightness);
    if (contrast)
        json.insert(QStringLiteral("contrast"), *contrast);
    if (volume)
        json.insert(QStringLiteral("volume"), *volume);
    if (muted)
        json.insert(QStringLiteral("muted"), *muted);
    if (inputSource)
        json.insert(QStringLiteral("inputSource"), *inputSource);
    return json;
}

Decoded<PresetValues> PresetValues::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return DecodeError { {}, QStringLiteral("expected an object") };
    JSONObjectReader reader(value.toObject());
    PresetValues values;
    values.brightness = reader.strictOptional(QStringLiteral("brightness"), JSONRead::number);
    values.contrast = reader.strictOptional(QStringLiteral("contrast"), JSONRead::number);
    values.volume = reader.strictOptional(QStringLiteral("volume"), JSONRead::number);
    values.muted = reader.strictOptional(QStringLiteral("muted"), JSONRead::boolean);
    values.inputSource
        = reader.strictOptional(QStringLiteral("inputSource"), JSONRead::integer<std::uint16_t>);
    return reader.finish(values);
}

} // namespace Lumivane
