#pragma once

#include <QString>

namespace Lumivane {

// Where the executable is installed ("<prefix>/bin/lumivane").
QString installedProgram();

// The program the login item starts: the installed one when it is there, else the one running (a
// build run from its folder).
QString loginItemProgram();

} // namespace Lumivane
