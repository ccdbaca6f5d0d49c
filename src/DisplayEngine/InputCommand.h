#pragma once

#include "VCP.h"

#include <QJsonValue>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace Lumivane {

// The two ways a monitor takes an input switch: the standard input-source code, or LG's own command
// with its own codes and source address.
class InputCommand
{
public:
    enum Value : std::uint8_t
    {
        standard,
        lg,
    };

    constexpr InputCommand(Value value)
        : m_value(value)
    { }
    constexpr operator Value() const { return m_value; }

    static constexpr std::array<Value, 2> allCases { standard, lg };

    // The command a display uses when its settings name none.
    static InputCommand automatic(std::uint32_t vendor);

    // The VCP code written to switch inputs.
    VCP vcp() const;
    // The source address the write is sent with.
    std::uint8_t source() const;
    QString label() const;

    QString rawValue() const;
    static std::optional<InputCommand> fromRawValue(const QString& rawValue);

    QJsonValue toJson() const { return rawValue(); }
    static std::optional<InputCommand> fromJson(const QJsonValue& json);

private:
    Value m_value;
};

inline std::size_t qHash(InputCommand command, std::size_t seed = 0) noexcept
{
    return ::qHash(static_cast<std::uint8_t>(InputCommand::Value(command)), seed);
}

} // namespace Lumivane

template<>
struct std::hash<Lumivane::InputCommand>
{
    std::size_t operator()(Lumivane::InputCommand command) const noexcept
    {
        return std::hash<std::uint8_t> {}(Lumivane::InputCommand::Value(command));
    }
};
