#pragma once

#include <QString>

namespace Lumivane {

// Orders version strings segment by segment: runs of digits compare as numbers, runs of letters as
// text, and anything else only separates. A number outranks text at the same place ("1.0.1" after
// "1.0b1"); a longer version is newer when its extra part starts with a number ("1.0.1" after "1.0")
// and older when it starts with text ("1.0b1" before "1.0").
namespace VersionComparison {

// Negative, zero or positive as `a` is older than, the same as, or newer than `b`.
int compare(const QString& a, const QString& b);
bool isNewer(const QString& candidate, const QString& than);

} // namespace VersionComparison

} // namespace Lumivane
