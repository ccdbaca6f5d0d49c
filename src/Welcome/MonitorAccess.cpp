/*
 * Holds the walkthrough's wording about reaching monitors and picks the warning that fits the
 * displays at hand. The titles and bodies are fixed; only note() looks at the rows.
 */
#include "MonitorAccess.h"

namespace Lumivane::MonitorAccess {

namespace {

QString monitors(int count)
{
    return count == 1 ? QStringLiteral("1 monitor") : QStringLiteral("%1 monitors").arg(count);
}

} // namespace

QString accessTitle()
{
    return QStringLiteral("Access for the monitors and the keys.");
}

QString accessBody()
{
    return QStringLiteral(
        "Monitors need their I2C buses opened to you once; the keyboard's own keys, in step 2.");
}

QString needsTitle()
{
    return QStringLiteral("What Needs No Input Access");
}

QString monitorsBody()
{
    return QStringLiteral(
        "Their own brightness, contrast and volume, over the display cable. They need access "
        "to their I2C buses instead, which the README sets up once.");
}

QString note(const std::vector<DisplayRow>& rows)
{
    const Capability noAccess = Capability::noAccess();
    int locked = 0;
    int silent = 0;
    for (const DisplayRow& row : rows) {
        // Built-in displays need no bus access, and controllable ones have no problem to report.
        if (row.identity.isBuiltIn || row.isControllable())
            continue;
        // Both branches are plain ints, so the increment lands on the chosen counter itself.
        ++(row.capability == noAccess ? locked : silent);
    }
    // Missing access is reported first and alone: with two locked monitors and one silent, the
    // text speaks of "2 monitors", and the silent one is mentioned only once none is locked.
    if (locked > 0) {
        return QStringLiteral(
            "%1 can't be opened: this user may not use their I2C buses yet. Add yourself to "
            "the i2c group and install the udev rule as the README shows, then log out and "
            "back in.")
            .arg(monitors(locked));
    }
    if (silent > 0) {
        return QStringLiteral("%1 %2 not answering yet. Try It, the next step, says why and what to do.")
            .arg(monitors(silent), silent == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    }
    return {};
}

} // namespace Lumivane::MonitorAccess
