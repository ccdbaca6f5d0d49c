/*
 * Converts one display's settings to a JSON object and back. Writing puts the plain fields in
 * unconditionally and adds optional ones only when they hold a value, so a missing key stands for
 * "not set". Reading passes each key through one JSONObjectReader, which gets a decoder and, for
 * plain fields, a fallback, and its finish call yields either the filled settings or an error. Key
 * names are spelled out separately in the two directions and must stay identical, or a saved value
 * is not found again.
 */
#include "DisplaySettings.h"

#include "JSONCoding.h"
#include "JSONObjectReader.h"

#include <QJsonArray>

namespace Lumivane {

namespace {

// All or nothing: one element that is no 16-bit integer discards the whole list, so [17, 70000]
// gives nothing rather than just 17. An empty array gives an empty list, which is distinct from
// nothing.
std::optional<std::vector<std::uint16_t>> inputCodes(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    std::vector<std::uint16_t> codes;
    for (const QJsonValue& element : value.toArray()) {
        const std::optional<std::uint16_t> code = JSONRead::integer<std::uint16_t>(element);
        if (!code)
            return std::nullopt;
        codes.push_back(*code);
    }
    return codes;
}

template<typename T>
void insertIfSet(QJsonObject& json, const QString& key, const std::optional<T>& value)
{
    // Tests whether the optional is set, not what it holds: a `muted` of false or a `volume` of 0
    // is still written.
    if (value)
        json.insert(key, *value);
}

} // namespace

QJsonObject DisplaySettings::toJson() const
{
    QJsonObject json {
        { QStringLiteral("allowSoftwareDimming"), allowSoftwareDimming },
        { QStringLiteral("excluded"), excluded },
        { QStringLiteral("showInputInMenu"), showInputInMenu },
        { QStringLiteral("extraBrightnessOn"), extraBrightnessOn },
        { QStringLiteral("extraBrightness"), extraBrightness },
    };
    insertIfSet(json, QStringLiteral("brightness"), brightness);
    insertIfSet(json, QStringLiteral("contrast"), contrast);
    insertIfSet(json, QStringLiteral("volume"), volume);
    insertIfSet(json, QStringLiteral("muted"), muted);
    insertIfSet(json, QStringLiteral("volumeBeforeMute"), volumeBeforeMute);
    insertIfSet(json, QStringLiteral("brightnessMaxOverride"), brightnessMaxOverride);
    insertIfSet(json, QStringLiteral("replyDelayMilliseconds"), replyDelayMilliseconds);
    insertIfSet(json, QStringLiteral("name"), name);
    insertIfSet(json, QStringLiteral("roomLightOffset"), roomLightOffset);
    // Written only while set: files without levels waiting stay as they were.
    if (levelsToPutBack)
        json.insert(QStringLiteral("levelsToPutBack"), true);
    if (inputCommand)
        json.insert(QStringLiteral("inputCommand"), inputCommand->toJson());
    // A list that is set but empty is written as [], so it reads back as an empty list and not as
    // an absent one.
    if (listedInputs) {
        QJsonArray codes;
        for (const std::uint16_t code : *listedInputs)
            codes.append(code);
        json.insert(QStringLiteral("listedInputs"), codes);
    }
    return json;
}

Decoded<DisplaySettings> DisplaySettings::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return DecodeError { {}, QStringLiteral("expected an object") };
    JSONObjectReader reader(value.toObject());
    // A default-built object supplies the fallbacks, so the initial values live in the struct
    // alone; `extraBrightness`, for example, falls back to 0.5.
    const DisplaySettings defaults;
    DisplaySettings settings;

    settings.brightness = reader.strictOptional(QStringLiteral("brightness"), JSONRead::number);
    settings.contrast = reader.strictOptional(QStringLiteral("contrast"), JSONRead::number);
    settings.volume = reader.strictOptional(QStringLiteral("volume"), JSONRead::number);
    settings.muted = reader.strictOptional(QStringLiteral("muted"), JSONRead::boolean);
    settings.volumeBeforeMute = reader.strictOptional(QStringLiteral("volumeBeforeMute"), JSONRead::number);
    settings.allowSoftwareDimming = reader.strict(
        QStringLiteral("allowSoftwareDimming"), defaults.allowSoftwareDimming, JSONRead::boolean);
    settings.excluded = reader.strict(QStringLiteral("excluded"), defaults.excluded, JSONRead::boolean);
    settings.brightnessMaxOverride
        = reader.strictOptional(QStringLiteral("brightnessMaxOverride"), JSONRead::integer<std::uint16_t>);
    settings.replyDelayMilliseconds
        = reader.strictOptional(QStringLiteral("replyDelayMilliseconds"), JSONRead::integer<qint64>);
    settings.name = reader.strictOptional(QStringLiteral("name"), JSONCoding::decodeString);

    // From here on a bad value costs only its own field; a malformed `listedInputs` leaves the
    // brightness read above intact.
    settings.inputCommand = reader.tolerantOptional(QStringLiteral("inputCommand"), InputCommand::fromJson);
    settings.showInputInMenu
        = reader.tolerant(QStringLiteral("showInputInMenu"), defaults.showInputInMenu, JSONRead::boolean);
    settings.listedInputs = reader.tolerantOptional(QStringLiteral("listedInputs"), inputCodes);
    settings.roomLightOffset = reader.tolerantOptional(QStringLiteral("roomLightOffset"), JSONRead::number);
    settings.extraBrightnessOn
        = reader.tolerant(QStringLiteral("extraBrightnessOn"), defaults.extraBrightnessOn, JSONRead::boolean);
    settings.extraBrightness
        = reader.tolerantClamped(QStringLiteral("extraBrightness"), defaults.extraBrightness, 0.0, 1.0);

    // toJson leaves this key out when false, so the default has to stay false for a missing key to
    // mean that no levels are waiting.
    settings.levelsToPutBack
        = reader.tolerant(QStringLiteral("levelsToPutBack"), defaults.levelsToPutBack, JSONRead::boolean);

    // The strict reads above are not checked one by one, so a bad value among them surfaces only
    // here; returning `settings` directly would lose the error.
    return reader.finish(std::move(settings));
}

} // namespace Lumivane
