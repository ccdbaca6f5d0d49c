#include "InputCommand.h"

#include "InputSource.h"

namespace Lumivane {

InputCommand InputCommand::automatic(std::uint32_t vendor)
{
    return vendor == InputSource::lgVendor ? lg : standard;
}

std::uint8_t InputCommand::vcp() const
{
    switch (m_value) {
    case standard:
        return 0x60;
    case lg:
        return 0xF4;
    }
    Q_UNREACHABLE();
}

std::uint8_t InputCommand::source() const
{
    switch (m_value) {
    case standard:
        return 0x51;
    case lg:
        return 0x50;
    }
    Q_UNREACHABLE();
}

QString InputCommand::label() const
{
    switch (m_value) {
    case standard:
        return QStringLiteral("Standard");
    case lg:
        return QStringLiteral("LG's own");
    }
    Q_UNREACHABLE();
}

QString InputCommand::rawValue() const
{
    switch (m_value) {
    case standard:
        return QStringLiteral("standard");
    case lg:
        return QStringLiteral("lg");
    }
    Q_UNREACHABLE();
}

std::optional<InputCommand> InputCommand::fromRawValue(const QString& rawValue)
{
    for (const Value value : allCases) {
        if (InputCommand(value).rawValue() == rawValue)
            return InputCommand(value);
    }
    return std::nullopt;
}

std::optional<InputCommand> InputCommand::fromJson(const QJsonValue& json)
{
    if (!json.isString())
        return std::nullopt;
    return fromRawValue(json.toString());
}

} // namespace Lumivane
