/*
 * Maps each way of switching a monitor's input to its VCP code, its source address and its texts.
 * A request needs vcp() and source() from the same value. The switches have no default, so a
 * compiler can warn when a new value is left out.
 */
#include "InputCommand.h"

#include "DDC.h"
#include "InputSource.h"

namespace Lumivane {

// Any vendor other than LG's, including 0, gets the standard command.
InputCommand InputCommand::automatic(std::uint32_t vendor)
{
    return vendor == InputSource::lgVendor ? lg : standard;
}

VCP InputCommand::vcp() const
{
    switch (m_value) {
    case standard:
        return VCP::inputSource;
    case lg:
        return VCP::lgInputSource;
    }
    Q_UNREACHABLE();
}

std::uint8_t InputCommand::source() const
{
    switch (m_value) {
    case standard:
        return DDC::sourceAddress;
    case lg:
        return DDC::lgSourceAddress;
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

// Compares with rawValue() itself, so the texts live in one place. Case matters: "lg" matches,
// "LG" gives nothing.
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
