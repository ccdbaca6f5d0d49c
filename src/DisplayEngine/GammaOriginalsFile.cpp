/*
 * Converts gamma tables to and from a JSON object that maps each display number, as decimal text,
 * to three arrays of numbers. Writing takes the tables as they come, while reading checks every
 * entry. An entry is kept or dropped whole, so a damaged one costs its own display the tables but
 * leaves the others usable.
 */
#include "GammaOriginalsFile.h"

#include "JSONObjectFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <limits>
#include <optional>

namespace Lumivane::GammaOriginalsFile {

namespace {

// RandR sizes tables with 16 bits; larger tables are no display's.
constexpr qsizetype maximumEntries = 65536;
// A display with full tables has 3 x 65536 = 196608 numbers, about 4 MB at 20 characters each, so
// roughly four such displays fit.
constexpr qint64 maximumSize = 16 * 1024 * 1024;

QJsonArray toJson(const std::vector<float>& table)
{
    QJsonArray array;
    for (const float value : table)
        array.append(static_cast<double>(value));
    return array;
}

// One bad element rejects the whole table, since leaving it out would shift the later samples.
std::optional<std::vector<float>> tableFrom(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    if (array.size() < 2 || array.size() > maximumEntries)
        return std::nullopt;
    std::vector<float> table;
    table.reserve(static_cast<std::size_t>(array.size()));
    for (const QJsonValue entry : array) {
        if (!entry.isDouble())
            return std::nullopt;
        const double number = entry.toDouble();
        // Tested before the cast because converting a double beyond float's range is undefined;
        // 1e39 is refused here. Negative values and values above 1 pass.
        if (!std::isfinite(number) || std::abs(number) > std::numeric_limits<float>::max())
            return std::nullopt;
        table.push_back(static_cast<float>(number));
    }
    return table;
}

// The number must print back to the same text, so "007" is refused although it parses as 7. Two
// different keys can therefore never name one display.
std::optional<std::uint32_t> displayFrom(const QString& name)
{
    bool ok = false;
    const qulonglong value = name.toULongLong(&ok);
    // Only the form this file is written in.
    if (!ok || value > std::numeric_limits<std::uint32_t>::max() || QString::number(value) != name)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

} // namespace

QString pathBeside(const QString& journal)
{
    return QFileInfo(journal).absoluteDir().filePath(QStringLiteral("gamma-originals.json"));
}

bool write(const Originals& originals, const QString& path)
{
    QJsonObject object;
    for (const auto& [display, ramp] : originals) {
        object.insert(QString::number(display),
            QJsonObject {
                { QStringLiteral("red"), toJson(ramp.red) },
                { QStringLiteral("green"), toJson(ramp.green) },
                { QStringLiteral("blue"), toJson(ramp.blue) },
            });
    }
    // Readable by the owner only, so the tables are never readable by others, not even for a moment.
    return JSONObjectFile::write(object, path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

Originals read(const QString& path)
{
    const std::optional<QJsonObject> object = JSONObjectFile::read(path, maximumSize);
    if (!object)
        return {};

    Originals originals;
    for (auto it = object->begin(); it != object->end(); ++it) {
        const auto display = displayFrom(it.key());
        // A value that is not an object becomes an empty one here, its channels come out
        // undefined, and tableFrom() refuses them.
        const QJsonObject channels = it.value().toObject();
        auto red = tableFrom(channels.value(QLatin1String("red")));
        auto green = tableFrom(channels.value(QLatin1String("green")));
        auto blue = tableFrom(channels.value(QLatin1String("blue")));
        // The emptiness tests come first so that the size comparisons never dereference a missing
        // table.
        if (!display || !red || !green || !blue || green->size() != red->size()
            || blue->size() != red->size())
            continue;
        originals.insert_or_assign(
            *display, GammaRamp { std::move(*red), std::move(*green), std::move(*blue) });
    }
    return originals;
}

} // namespace Lumivane::GammaOriginalsFile
