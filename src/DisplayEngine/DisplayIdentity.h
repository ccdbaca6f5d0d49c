#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace Lumivane {

// Who a display is: the numbers it reports, its name, and which of several identical displays it is.
// Records that must survive a rename are keyed by key(), not by the value.
struct DisplayIdentity
{
    std::uint32_t vendor = 0;
    std::uint32_t model = 0;
    // 0 when the display reports none.
    std::uint32_t serial = 0;
    QString name;
    bool isBuiltIn = false;
    // 0 for a display without an identical twin; otherwise its position among the twins.
    int ordinal = 0;

    // The vendor number of Apple's own displays.
    static constexpr std::uint32_t appleVendor = 0x0610;

    // "VVVV-MMMM-SSSSSSSS", with "#2", "#3" ... for the second, third ... of identical displays.
    QString key() const;
    // Vendor or model numbers beyond 16 bits belong to virtual displays without an EDID of their own.
    bool isStreamed() const;

    QJsonObject toJson() const;
    // Nothing when a required key is missing or a value has the wrong type or range.
    static std::optional<DisplayIdentity> fromJson(const QJsonValue& json);

    friend bool operator==(const DisplayIdentity&, const DisplayIdentity&) = default;
};

inline std::size_t qHash(const DisplayIdentity& identity, std::size_t seed = 0) noexcept
{
    return qHashMulti(seed, identity.vendor, identity.model, identity.serial, identity.name,
        identity.isBuiltIn, identity.ordinal);
}

} // namespace Lumivane

template<>
struct std::hash<Lumivane::DisplayIdentity>
{
    std::size_t operator()(const Lumivane::DisplayIdentity& identity) const noexcept
    {
        return Lumivane::qHash(identity);
    }
};
