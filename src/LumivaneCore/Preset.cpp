/*
 * Builds the starter presets, tells whether a preset describes the levels now in force, and
 * converts presets to and from JSON. An absent optional means "leave this alone" throughout: it
 * matches any current level, does not count as content, and is left out of the JSON for the
 * preset's own optional members. Matching goes through close() for display levels and system
 * volume alike, so both share one tolerance.
 */
#include "Preset.h"

#include "JSONCoding.h"
#include "JSONObjectReader.h"

#include <algorithm>
#include <cmath>

namespace Lumivane {

namespace {

// Levels this close count as the same: a level read back from a monitor rarely equals the one
// written to the last decimal.
constexpr double matchTolerance = 0.015;

// An unset wanted level accepts anything, even an unknown current one, but a set level needs a
// known current value. Wanting 0.45, a reading of 0.46 matches and 0.47 does not.
bool close(std::optional<double> wanted, std::optional<double> current)
{
    if (!wanted)
        return true;
    return current && std::abs(*wanted - *current) < matchTolerance;
}

Preset makeStarter(const QString& name, const QString& symbol, double brightness,
    const QStringList& displayKeys, const QDateTime& now)
{
    // The values follow the member order of Preset, so reordering its fields changes what is set
    // here. With no display keys the preset stays empty and never matches.
    Preset preset { QUuid::createUuid(), name, symbol, {}, std::nullopt, true, now };
    for (const QString& key : displayKeys)
        preset.values[key]
            = PresetValues { brightness, std::nullopt, std::nullopt, std::nullopt, std::nullopt };
    return preset;
}

} // namespace

bool Preset::isEmpty() const
{
    // Presence is what counts, so a system volume of 0 makes the preset non-empty. With no display
    // entries all_of is true, and the volume alone decides.
    return !systemVolume && std::all_of(values.begin(), values.end(), [](const auto& entry) {
        return entry.second.isEmpty();
    });
}

bool Preset::matches(
    const std::map<QString, PresetValues>& levels, std::optional<double> currentSystemVolume) const
{
    // Without this test an empty preset would have nothing to compare and would match every state.
    if (isEmpty())
        return false;
    for (const auto& [key, wanted] : values) {
        // Skipped before the lookup, so an entry that sets nothing does not require its display to
        // be among the levels.
        if (wanted.isEmpty())
            continue;
        const auto current = levels.find(key);
        if (current == levels.end())
            return false;
        if (!close(wanted.brightness, current->second.brightness)
            || !close(wanted.contrast, current->second.contrast)
            || !close(wanted.volume, current->second.volume))
            return false;
    }
    return close(systemVolume, currentSystemVolume);
}

std::vector<Preset> Preset::starters(const QStringList& displayKeys, const QDateTime& now)
{
    // Each starter gets its own id but all share one creation time. Their brightness values lie
    // much further apart than the tolerance, so one display level cannot match two of them.
    return {
        makeStarter(QStringLiteral("Day"), QStringLiteral("sun.max"), 0.85, displayKeys, now),
        makeStarter(QStringLiteral("Evening"), QStringLiteral("sun.haze"), 0.45, displayKeys, now),
        makeStarter(QStringLiteral("Night"), QStringLiteral("moon"), 0.15, displayKeys, now),
    };
}

const QStringList& Preset::symbols()
{
    // This list holds the order of offering, which the map in symbolNames() cannot, as it sorts by
    // key. A symbol added here needs a name there too.
    static const QStringList symbols {
        QStringLiteral("sun.max"),
        QStringLiteral("sun.haze"),
        QStringLiteral("moon"),
        QStringLiteral("book"),
        QStringLiteral("film"),
        QStringLiteral("gamecontroller"),
        QStringLiteral("briefcase"),
        QStringLiteral("cup.and.saucer"),
        QStringLiteral("headphones"),
        QStringLiteral("sparkles"),
    };
    return symbols;
}

const std::map<QString, QString>& Preset::symbolNames()
{
    static const std::map<QString, QString> names {
        { QStringLiteral("sun.max"), QStringLiteral("Day") },
        { QStringLiteral("sun.haze"), QStringLiteral("Evening") },
        { QStringLiteral("moon"), QStringLiteral("Night") },
        { QStringLiteral("book"), QStringLiteral("Reading") },
        { QStringLiteral("film"), QStringLiteral("Movie") },
        { QStringLiteral("gamecontroller"), QStringLiteral("Games") },
        { QStringLiteral("briefcase"), QStringLiteral("Work") },
        { QStringLiteral("cup.and.saucer"), QStringLiteral("Break") },
        { QStringLiteral("headphones"), QStringLiteral("Listening") },
        { QStringLiteral("sparkles"), QStringLiteral("Anything else") },
    };
    return names;
}

QJsonObject Preset::toJson() const
{
    QJsonObject valuesJson;
    for (const auto& [key, entry] : values)
        valuesJson.insert(key, entry.toJson());
    QJsonObject json {
        { QStringLiteral("id"), JSONRead::uuidText(id) },
        { QStringLiteral("name"), name },
        { QStringLiteral("symbol"), symbol },
        { QStringLiteral("values"), valuesJson },
        { QStringLiteral("createdAt"), JSONCoding::encodeDate(createdAt) },
    };
    // Tests presence, not value: a volume of 0 is written, and so is a starter flag of false.
    if (systemVolume)
        json.insert(QStringLiteral("systemVolume"), *systemVolume);
    if (starter)
        json.insert(QStringLiteral("starter"), *starter);
    return json;
}

Decoded<Preset> Preset::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return DecodeError { {}, QStringLiteral("expected an object") };
    // No read below is checked on the spot; finish() settles whether the caller gets the preset or
    // an error.
    JSONObjectReader reader(value.toObject());
    Preset preset;
    preset.id = reader.required(QStringLiteral("id"), JSONRead::uuid);
    preset.name = reader.required(QStringLiteral("name"), JSONCoding::decodeString);
    preset.symbol = reader.required(QStringLiteral("symbol"), JSONCoding::decodeString);
    preset.values = reader.required(QStringLiteral("values"),
        [](const QJsonValue& json) { return decodeMap(json, PresetValues::fromJson); });
    preset.systemVolume = reader.strictOptional(QStringLiteral("systemVolume"), JSONRead::number);
    preset.starter = reader.strictOptional(QStringLiteral("starter"), JSONRead::boolean);
    preset.createdAt = reader.required(QStringLiteral("createdAt"), JSONCoding::decodeDate);
    return reader.finish(std::move(preset));
}

} // namespace Lumivane
