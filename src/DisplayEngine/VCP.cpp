/*
 * Maps codes on the wire to the known VCP cases, and those cases to words for messages.
 */
#include "VCP.h"

#include <algorithm>

namespace Lumivane {

std::optional<VCP> vcpFromRawValue(std::uint8_t code)
{
    // Searches allVCPCases, not the enum itself, so a new case has to be added to that array too
    // or its code comes back as nothing.
    const auto found = std::find_if(
        allVCPCases.begin(), allVCPCases.end(), [code](VCP known) { return rawValue(known) == code; });
    if (found == allVCPCases.end())
        return std::nullopt;
    return *found;
}

QString label(VCP code)
{
    // Without a default, compilers can warn when a new case lacks a label.
    switch (code) {
    case VCP::brightness:
        return QStringLiteral("brightness");
    case VCP::contrast:
        return QStringLiteral("contrast");
    case VCP::redGain:
        return QStringLiteral("red gain");
    case VCP::greenGain:
        return QStringLiteral("green gain");
    case VCP::blueGain:
        return QStringLiteral("blue gain");
    case VCP::inputSource:
        return QStringLiteral("input source");
    case VCP::audioVolume:
        return QStringLiteral("volume");
    case VCP::audioMute:
        return QStringLiteral("mute");
    case VCP::powerMode:
        return QStringLiteral("power mode");
    case VCP::version:
        return QStringLiteral("DDC/CI version");
    case VCP::lgInputSource:
        return QStringLiteral("input source (LG)");
    }
    // Reached only by a value cast to VCP that matches none of the cases.
    return QString();
}

} // namespace Lumivane
