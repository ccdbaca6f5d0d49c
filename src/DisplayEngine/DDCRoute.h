#pragma once

#include <QHashFunctions>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace Lumivane {

// How the host reaches a monitor's DDC/CI bus, and the I2C device address that route answers at.
class DDCRoute
{
public:
    enum Kind : std::uint8_t
    {
        // Straight to the monitor.
        direct,
        // Through the computer's own HDMI-port bridge chip.
        hdmiBridge,
    };

    constexpr DDCRoute(Kind kind = direct)
        : m_kind(kind)
    { }
    // The route of a service whose parent has this provider class; no class means direct.
    explicit DDCRoute(const std::optional<QString>& providerClass);

    // The route named by its text form, or nothing for any other text.
    static std::optional<DDCRoute> fromRawValue(const QString& rawValue);

    constexpr Kind kind() const { return m_kind; }
    QString rawValue() const;
    std::uint32_t chipAddress() const;
    QString label() const;

    constexpr bool operator==(const DDCRoute& other) const = default;

private:
    Kind m_kind;
};

inline std::size_t qHash(DDCRoute route, std::size_t seed = 0) noexcept
{
    return ::qHash(static_cast<std::uint8_t>(route.kind()), seed);
}

} // namespace Lumivane
