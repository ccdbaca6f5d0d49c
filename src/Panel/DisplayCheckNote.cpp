/*
 * Words the note on a display check: a running check hides the last count, and a missing count
 * gives an empty string.
 */
#include "DisplayCheckNote.h"

namespace Lumivane::DisplayCheckNote {

QString text(bool running, std::optional<int> found)
{
    if (running)
        return QStringLiteral("Checking\u2026");
    if (!found)
        return {};
    if (*found == 0)
        return QStringLiteral("Found no displays");
    if (*found == 1)
        return QStringLiteral("Found 1 display");
    return QStringLiteral("Found %1 displays").arg(*found);
}

} // namespace Lumivane::DisplayCheckNote
