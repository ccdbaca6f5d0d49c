/*
 * Compares the two segments beside a divider; an index without both neighbours gives false.
 */
#include "SegmentedDividers.h"

namespace Lumivane {

bool segmentDividerShows(int index, const QList<bool>& selected)
{
    if (index < 1 || index >= selected.size())
        return false;
    return !selected[index] && !selected[index - 1];
}

} // namespace Lumivane
