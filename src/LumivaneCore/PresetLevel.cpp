/*
 * Gives each level its text form and builds write-queue keys from it.
 */
#include "PresetLevel.h"

namespace Lumivane {

QString toString(PresetLevel level)
{
    switch (level) {
    case PresetLevel::brightness:
        return QStringLiteral("brightness");
    case PresetLevel::contrast:
        return QStringLiteral("contrast");
    case PresetLevel::volume:
        return QStringLiteral("volume");
    }
    return {};
}

QString levelKey(const QString& displayKey, PresetLevel level)
{
    // Display key "A" with contrast gives "A|contrast", so one display's levels stay apart.
    return displayKey + QLatin1Char('|') + toString(level);
}

} // namespace Lumivane
