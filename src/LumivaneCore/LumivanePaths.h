#pragma once

#include <QFileDevice>
#include <QString>

namespace Lumivane {

// Where the files of the application live: one per-user support folder. Everything is computed afresh
// on each call, so a change of LUMIVANE_SUPPORT_DIR takes effect at once.
namespace LumivanePaths {

// LUMIVANE_SUPPORT_DIR when set and not empty, used as it is; otherwise "Lumivane" in the user's data
// folder ($XDG_DATA_HOME, normally ~/.local/share). Creates nothing.
QString support();

// Creates the support folder with any missing parents, and makes it and the files in it the user's alone
// (0700 and 0600), also when they exist with wider permissions. Throws FileError when it cannot create it.
void ensure();
// Creates any folder of the application's files with its missing parents, and makes it the user's alone.
void ensure(const QString& folder);

// The permissions of every file in the support folder: settings hold the user's location, the logs what
// the user did.
constexpr QFileDevice::Permissions privateFile
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
// Takes the group's and others' permissions off an open file (a QSaveFile's: the file it commits);
// whether it is the user's alone now.
bool makePrivate(QFileDevice& file);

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
