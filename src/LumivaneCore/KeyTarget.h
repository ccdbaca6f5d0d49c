#pragma once

#include <QJsonValue>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace Lumivane {

// Which displays the keyboard's brightness keys act on.
class KeyTarget
{
public:
    enum Value : std::uint8_t
    {
        displayUnderPointer,
        displayWithFocus,
        allDisplays,
        pinned,
    };

    constexpr KeyTarget(Value value)
        : m_value(value)
    { }
    constexpr operator Value() const { return m_value; }

    static constexpr std::array<Value, 4> allCases { displayUnderPointer, displayWithFocus, allDisplays,
        pinned };

    // As the Settings window offers it.
    QString label() const;

    // The stored form: the case name.
    QString rawValue() const;
    static std::optional<KeyTarget> fromRawValue(const QString& rawValue);

    QJsonValue toJson() const { return rawValue(); }
    static std::optional<KeyTarget> fromJson(const QJsonValue& json);

private:
    Value m_value;
};

} // namespace Lumivane
