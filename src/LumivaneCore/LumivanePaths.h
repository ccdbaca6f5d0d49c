#pragma once

#include <QString>

namespace Lumivane {

// Where the files of the application live: one per-user support folder. Everything is computed afresh
// on each call, so a change of LUMIVANE_SUPPORT_DIR takes effect at once.
namespace LumivanePaths {

// LUMIVANE_SUPPORT_DIR when set and not empty, used as it is; otherwise "Lumivane" in the user's data
// folder ($XDG_DATA_HOME, normally ~/.local/share). Creates nothing.
QString support();

// Creates the support folder with any missing parents. Throws FileError when it cannot.
void ensure();
// The same for any folder.
void ensure(const QString& folder);

QString settings();
QString presets();
QString schedules();
QString activity();
QString diagnostics();
QString gammaJournal();
QString schedulesChecked();
QString windowPlaces();

} // namespace LumivanePaths

} // namespace Lumivane
