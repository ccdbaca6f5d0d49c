#pragma once

#include <QHashFunctions>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace Lumivane {

// The VCP feature codes the engine speaks; each case's value is its code on the wire.
enum class VCP : std::uint8_t
{
    brightness = 0x10,
    contrast = 0x12,
    redGain = 0x16,
    greenGain = 0x18,
    blueGain = 0x1A,
    inputSource = 0x60,
    audioVolume = 0x62,
    audioMute = 0x8D,
    powerMode = 0xD6,
    version = 0xDF,
    lgInputSource = 0xF4,
};

inline constexpr std::array<VCP, 11> allVCPCases { VCP::brightness, VCP::contrast, VCP::redGain,
    VCP::greenGain, VCP::blueGain, VCP::inputSource, VCP::audioVolume, VCP::audioMute, VCP::powerMode,
    VCP::version, VCP::lgInputSource };

constexpr std::uint8_t rawValue(VCP code)
{
    return static_cast<std::uint8_t>(code);
}

// The known case for a code on the wire, or nothing for a code the engine does not speak.
std::optional<VCP> vcpFromRawValue(std::uint8_t code);

// A short lower-case name of the feature, for texts that mention it.
QString label(VCP code);

inline std::size_t qHash(VCP code, std::size_t seed = 0) noexcept
{
    return ::qHash(rawValue(code), seed);
}

} // namespace Lumivane
