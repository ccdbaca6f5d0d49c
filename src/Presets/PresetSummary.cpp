#include "PresetSummary.h"

#include "AppModel/AppModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace Lumivane::PresetSummary {

namespace {

// Plain string order of the canonically composed forms: by code point, not by UTF-16 unit, so that a
// character beyond the basic plane sorts after every one inside it.
bool nameBefore(const QList<uint>& a, const QList<uint>& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace

QString percent(double fraction)
{
    const double hundredfold = fraction * 100.0;
    if (std::isnan(hundredfold))
        return QStringLiteral("0%");
    // llround is undefined beyond the range; 2^63 is the first double past it.
    constexpr double limit = 9223372036854775808.0;
    std::int64_t whole = 0;
    if (hundredfold >= limit)
        whole = std::numeric_limits<std::int64_t>::max();
    else if (hundredfold < -limit)
        whole = std::numeric_limits<std::int64_t>::min();
    else
        whole = std::llround(hundredfold);
    return QString::number(whole) + u'%';
}

QStringList lines(const Preset& preset, const std::function<QString(const QString& key)>& displayName)
{
    struct Named
    {
        QList<uint> order;
        QString name;
        const PresetValues* values;
    };
    std::vector<Named> displays;
    displays.reserve(preset.values.size());
    for (const auto& [key, values] : preset.values) {
        const QString name = displayName(key);
        displays.push_back({ name.normalized(QString::NormalizationForm_C).toUcs4(), name, &values });
    }
    // Equal names keep the order of their keys.
    std::stable_sort(displays.begin(), displays.end(),
        [](const Named& a, const Named& b) { return nameBefore(a.order, b.order); });

    QStringList result;
    for (const Named& display : displays) {
        const PresetValues& values = *display.values;
        if (values.isEmpty())
            continue;
        QStringList parts;
        if (values.brightness)
            parts.append(QStringLiteral("brightness ") + percent(*values.brightness));
        if (values.contrast)
            parts.append(QStringLiteral("contrast ") + percent(*values.contrast));
        if (values.volume)
            parts.append(QStringLiteral("speakers ") + percent(*values.volume));
        // Applying a stored false turns the speakers back on, so it is said as such.
        if (values.muted)
            parts.append(
                *values.muted ? QStringLiteral("speakers muted") : QStringLiteral("speakers unmuted"));
        if (values.inputSource)
            parts.append(QStringLiteral("input switched"));
        result.append(display.name + QStringLiteral(": ") + parts.join(QStringLiteral(", ")));
    }
    if (preset.systemVolume)
        result.append(QStringLiteral("Output in use: volume ") + percent(*preset.systemVolume));
    if (result.isEmpty())
        result.append(QStringLiteral("Sets nothing yet. Edit it to choose levels."));
    return result;
}

QStringList lines(const Preset& preset, const AppModel& model)
{
    return lines(preset, [&model](const QString& key) { return model.displayName(key); });
}

QString helpText(const Preset& preset, const AppModel& model)
{
    return lines(preset, model).join(u'\n');
}

} // namespace Lumivane::PresetSummary
