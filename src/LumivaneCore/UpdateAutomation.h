#pragma once

#include <QSettings>
#include <QString>

namespace Lumivane {

// The automatic-install switch: the one automatic-update switch the application keeps itself (the
// updater keeps its own checks and downloads switches). Stored in the application's preferences.
namespace UpdateAutomation {

// "InstallUpdatesAutomatically".
QString installKey();
// Off in a store that never held the switch.
bool storedInstall(const QSettings& store);
void storeInstall(bool on, QSettings& store);

} // namespace UpdateAutomation

} // namespace Lumivane
