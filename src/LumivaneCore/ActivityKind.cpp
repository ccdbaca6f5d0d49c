/*
 * Turns kinds into text and back through one array indexed by the enum's value, so the names must
 * stand in the enum's order.
 */
#include "ActivityKind.h"

#include <array>

namespace Lumivane {

namespace {

constexpr std::array<const char16_t*, 15> rawValues {
    u"brightness",
    u"volume",
    u"contrast",
    u"preset",
    u"schedule",
    u"displayConnected",
    u"displayDisconnected",
    u"capabilityChanged",
    u"softwareDimming",
    u"restoredAfterWake",
    u"gammaRecovered",
    u"sound",
    u"input",
    u"roomLight",
    u"extraBrightness",
};

// Checks the count, not the order: two swapped names would still compile.
static_assert(rawValues.size() == size_t(ActivityKind::extraBrightness) + 1);

} // namespace

QString rawValue(ActivityKind kind)
{
    return QString::fromUtf16(rawValues[size_t(kind)]);
}

std::optional<ActivityKind> activityKindFromRawValue(QStringView raw)
{
    for (size_t i = 0; i < rawValues.size(); ++i) {
        // The match is exact, case included: "volume" is found, "Volume" is not.
        if (raw == QStringView(rawValues[i]))
            return ActivityKind(i);
    }
    return std::nullopt;
}

} // namespace Lumivane
