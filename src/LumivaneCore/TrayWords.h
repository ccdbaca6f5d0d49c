#pragma once

#include <QString>

namespace Lumivane {

// The words that send the user to the application's tray icon, for a desktop that shows a tray, and for
// one that shows none, where they name what works instead: the notification that says so, a second
// start that opens Settings, and Quit in Settings or Ctrl+Q.
namespace TrayWords {

// The walkthrough's first page: where the sliders are.
QString slidersBody(bool tray);
// The walkthrough's last page: where the application lives, and (Markdown, with the product's own
// links) how to reach it.
QString whereItLivesCaption(bool tray);
QString whereItLivesBody(bool tray);
// Why most people start it at login.
QString startingUpCaption(bool tray);
// Settings, General: what stays when the taskbar entry goes.
QString presenceCaption(bool tray);
// Settings, General: the way to quit, shown where no tray icon has a menu with Quit.
QString quitNote();

} // namespace TrayWords

} // namespace Lumivane
