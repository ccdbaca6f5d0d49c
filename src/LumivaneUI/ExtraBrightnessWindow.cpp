/*
 * Gives both virtual calls empty bodies that ignore the display number.
 */
#include "ExtraBrightnessWindow.h"

namespace Lumivane {

void ExtraBrightnessWindow::show(std::uint32_t) { }

void ExtraBrightnessWindow::hide(std::uint32_t) { }

} // namespace Lumivane
