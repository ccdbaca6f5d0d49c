#pragma once

#include <QString>
#include <optional>

namespace Lumivane {

// What a press of "Check Displays Again" shows it did: that it runs, then what it found. A check that
// changes nothing would otherwise look like a press that did nothing.
namespace DisplayCheckNote {

// `found` is the number of displays after the last check ended; nothing before any check.
QString text(bool running, std::optional<int> found);

} // namespace DisplayCheckNote

} // namespace Lumivane
