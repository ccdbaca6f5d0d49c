#pragma once

#include <QString>
#include <QUrl>

namespace Lumivane {

class Platform;

// The right to watch and pass on keyboard events, which the brightness and volume keys and the dark-mode
// shortcut need. On Linux it is input access: reading the keyboards' event devices and writing
// /dev/uinput, given by a udev rule.
namespace AccessibilityGrant {

bool isGranted(Platform& platform);
// Returns at once: clears a stale record of the grant in the background, then shows the system's
// request on the main thread when the right is missing. Whoever polls isGranted() sees the outcome.
void request(Platform& platform);
// When the right is missing, resets the system's record of it and waits for the reset to end; records
// "accessibility-row-cleared" when a reset ran or could not be started.
void clearStaleRow(Platform& platform);
// When the right is missing first request(); then opens settingsURL(), or, when that cannot be opened,
// tells the user where to find what gives the right.
void openSettings(Platform& platform);
// What shows the user how to give the right.
QUrl settingsURL(Platform& platform);
// The name of the place that gives the right, and its full path, for instructions shown to the user.
QString paneName();
QString panePath();
// Starts this application afresh a second after it has quit, records "relaunching" and asks it to
// quit, so that a grant made while it ran takes effect.
void relaunch(Platform& platform);

} // namespace AccessibilityGrant

} // namespace Lumivane
