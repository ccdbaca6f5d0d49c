#pragma once

#include <QString>

namespace Lumivane {

// The words that stand where a text would name the machine, its system or its parts, so that every
// window names them alike.
namespace PlatformWords {

// "this computer": the machine the application runs on.
QString thisComputer();
// "This computer", at the start of a sentence.
QString thisComputerCapitalized();
// "your desktop's settings": where the desktop keeps its own choices.
QString desktopSettings();
// "your file manager".
QString fileManager();
// "Show in File Manager": the button that reveals a file or folder.
QString showInFileManager();
// "taskbar": the desktop's list of running applications.
QString taskbar();
// "your password": what the system asks for before it confirms the owner.
QString password();
// "the desktop": what follows the light or dark choice.
QString desktop();

} // namespace PlatformWords

} // namespace Lumivane
