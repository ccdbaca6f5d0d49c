#pragma once

#include <QString>

namespace Lumivane::KeyHelperInstall {

// Where the input-access install puts the key helper, fixed when this program was built.
QString installedProgram();
// The group the helper runs with, which the input rule gives the keyboards and /dev/uinput.
QString group();
// The helper as this program's own install or build placed it, to be installed from; empty when there is
// none.
QString shippedProgram();

} // namespace Lumivane::KeyHelperInstall
