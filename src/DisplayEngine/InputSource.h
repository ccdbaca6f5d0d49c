#pragma once

#include "InputCommand.h"

#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>

namespace Lumivane {

// One video input of a monitor, with the vocabulary that names inputs and translates their codes
// between the standard numbering and LG's own.
struct InputSource
{
    using Code = std::uint16_t;

    Code code = 0;
    QString name;

    Code id() const { return code; }
    // The icon name the views show for this input.
    QString symbol() const;

    friend bool operator==(const InputSource&, const InputSource&) = default;

    static constexpr std::uint32_t lgVendor = 0x1E6D;

    static const QMap<Code, QString>& standardNames();
    static const QMap<Code, QString>& lgNames();
    static const QMap<Code, Code>& lgFromStandard();
    static const QMap<Code, Code>& standardFromLG();
    // Offered when a monitor lists no inputs.
    static const QList<Code>& commonStandard();
    static const QList<Code>& commonLG();

    // The input with the name from the command's table, or "Input XX" for a code it lacks.
    static InputSource named(Code code, InputCommand command);
    // The code in the command's numbering; a code without a counterpart comes back unchanged.
    static Code codeFor(Code code, InputCommand command);
    // The current input from the value read from the input-source code, in the command's numbering.
    static Code current(std::uint16_t reported, InputCommand command);
    // The standard input codes a capabilities string declares, in their order; nothing when it declares
    // none.
    static std::optional<QList<Code>> parse(const QString& capabilities);
    // The inputs offered in the input menu.
    static QList<InputSource> choices(const std::optional<QList<Code>>& codes, InputCommand command);
};

inline std::size_t qHash(const InputSource& source, std::size_t seed = 0) noexcept
{
    return qHashMulti(seed, source.code, source.name);
}

} // namespace Lumivane
