/*
 * Finds the IIO devices that measure illuminance and turns their sysfs files into lux. sensors
 * returns folder names, and lux takes one of them back and reads its files afresh, so no reading
 * or scale is kept between calls. Both go through the same channel list, so they agree on what
 * counts as a light sensor.
 */
#include "IioLightClient.h"

#include "SysfsAttribute.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace Lumivane {

namespace {

const QRegularExpression& deviceName()
{
    static const QRegularExpression name(QStringLiteral("^iio:device([0-9]+)$"));
    return name;
}

// Channels in the order the drivers name them: unnumbered, then the first numbered one.
const QStringList channels { QStringLiteral("in_illuminance"), QStringLiteral("in_illuminance0") };

bool hasFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

} // namespace

IioLightClient::IioLightClient(QString devicesFolder)
    : m_folder(std::move(devicesFolder))
{ }

std::vector<QString> IioLightClient::sensors()
{
    // The number is kept beside the name for sorting: iio:device2 comes before iio:device10, which
    // sorting by text would reverse.
    std::vector<std::pair<qulonglong, QString>> found;
    const QStringList entries = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = deviceName().match(entry);
        if (!match.hasMatch())
            continue;
        const QString device = m_folder + QLatin1Char('/') + entry + QLatin1Char('/');
        const bool measuresLight = std::any_of(channels.begin(), channels.end(), [&](const QString& channel) {
            return hasFile(device + channel + QStringLiteral("_input"))
                || hasFile(device + channel + QStringLiteral("_raw"));
        });
        if (measuresLight)
            found.emplace_back(match.captured(1).toULongLong(), entry);
    }
    std::sort(found.begin(), found.end());
    std::vector<QString> names;
    for (const auto& entry : found)
        names.push_back(entry.second);
    return names;
}

std::optional<double> IioLightClient::lux(const QString& sensor)
{
    // The name becomes part of a path, so only a plain device name gets through, not one with
    // slashes.
    if (!deviceName().match(sensor).hasMatch())
        return std::nullopt;
    const QString device = m_folder + QLatin1Char('/') + sensor + QLatin1Char('/');

    for (const QString& channel : channels) {
        // A processed file settles the answer: if it cannot be read, the raw value is not tried
        // instead.
        if (hasFile(device + channel + QStringLiteral("_input")))
            return readSysfsNumber(device + channel + QStringLiteral("_input"));
        if (!hasFile(device + channel + QStringLiteral("_raw")))
            continue;
        const std::optional<double> raw = readSysfsNumber(device + channel + QStringLiteral("_raw"));
        if (!raw)
            return std::nullopt;
        // A channel's own scale and offset win over the ones shared by every illuminance channel.
        const auto shared = [&](const QString& suffix, double fallback) -> std::optional<double> {
            // For in_illuminance0 this looks for in_illuminance0_scale, then in_illuminance_scale.
            // The fallback serves only when neither file exists; one that exists but cannot be
            // read leaves the sensor without a reading.
            for (const QString& owner : { channel, channels.first() }) {
                const QString path = device + owner + suffix;
                if (hasFile(path))
                    return readSysfsNumber(path);
            }
            return fallback;
        };
        const std::optional<double> scale = shared(QStringLiteral("_scale"), 1.0);
        const std::optional<double> offset = shared(QStringLiteral("_offset"), 0.0);
        if (!scale || !offset)
            return std::nullopt;
        // The offset is in raw units, so it is added before scaling: raw 200, offset 10 and scale
        // 0.5 give 105 lux.
        return (*raw + *offset) * *scale;
    }
    return std::nullopt;
}

} // namespace Lumivane
