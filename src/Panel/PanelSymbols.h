#pragma once

#include <QString>

namespace Lumivane {

// The panel names its symbols as the stored data does; where the design system has no image for a
// name, a character of the desktop's fonts stands in.
namespace PanelSymbols {

// The stand-in character for a symbol name, or an empty string for a name without one.
QString glyph(const QString& symbol);

} // namespace PanelSymbols
} // namespace Lumivane
