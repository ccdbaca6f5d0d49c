#pragma once

#include <QList>

namespace Lumivane {

// Whether the divider before segment `index` (from 1 on) shows: it hides next to a selected segment,
// whose fill already separates it.
bool segmentDividerShows(int index, const QList<bool>& selected);

} // namespace Lumivane
