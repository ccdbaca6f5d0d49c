/*
 * Picks a route from a provider class or its text form, and derives its text, chip address and
 * label.
 */
#include "DDCRoute.h"

namespace Lumivane {

namespace {

constexpr QLatin1String bridgeProviderClass("AppleDCPMCDP29XX");

} // namespace

// An empty optional never equals the class name, so a missing class gives direct.
DDCRoute::DDCRoute(const std::optional<QString>& providerClass)
    : m_kind(providerClass == bridgeProviderClass ? hdmiBridge : direct)
{ }

std::optional<DDCRoute> DDCRoute::fromRawValue(const QString& rawValue)
{
    if (rawValue == QLatin1String("direct"))
        return DDCRoute(direct);
    if (rawValue == QLatin1String("hdmiBridge"))
        return DDCRoute(hdmiBridge);
    return std::nullopt;
}

QString DDCRoute::rawValue() const
{
    // These texts must match fromRawValue() exactly, or a route is lost on the way back.
    return m_kind == hdmiBridge ? QStringLiteral("hdmiBridge") : QStringLiteral("direct");
}

std::uint32_t DDCRoute::chipAddress() const
{
    return m_kind == hdmiBridge ? 0xB7 : 0x37;
}

QString DDCRoute::label() const
{
    return m_kind == hdmiBridge ? QStringLiteral("This computer's HDMI port") : QStringLiteral("Direct");
}

} // namespace Lumivane
