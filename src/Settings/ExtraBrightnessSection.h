#pragma once

#include <QString>

namespace Lumivane {

// The texts and the read-out of a display card's extra-brightness block.
namespace ExtraBrightnessSection {

QString switchTitle();
QString note();
// The amount as "+NN%", clamped to 0...1 first; an amount that is not a number counts as none.
QString readout(double amount);

} // namespace ExtraBrightnessSection

} // namespace Lumivane
