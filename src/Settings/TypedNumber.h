#pragma once

#include <QString>
#include <optional>

namespace Lumivane {

// Numbers typed into the Settings window's fields.
namespace TypedNumber {

// Without spaces of any width and tabs at either end; line breaks stay.
QString trimmed(const QString& text);
// The whole text read as a decimal number the C way whatever the user's locale: a point, a sign, an
// exponent, hexadecimal, infinity and NaN are read; a comma, any other text, a leading blank or line
// break and an empty text are not.
std::optional<double> decimal(const QString& text);

} // namespace TypedNumber

} // namespace Lumivane
