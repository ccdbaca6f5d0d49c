#pragma once

#include <QColor>
#include <QStringView>
#include <optional>

namespace Lumivane {

// "#RRGGBB" (the "#" optional, spaces and tabs around it ignored) as an opaque sRGB colour. Stricter
// than QColor's own parser on purpose: no three-digit forms, no names, no line breaks.
std::optional<QColor> hexColor(QStringView text);

} // namespace Lumivane
