/*
 * Keeps one switch in the settings store, read and written under the same key.
 */
#include "UpdateAutomation.h"

namespace Lumivane::UpdateAutomation {

QString installKey()
{
    return QStringLiteral("InstallUpdatesAutomatically");
}

bool storedInstall(const QSettings& store)
{
    return store.value(installKey(), false).toBool();
}

void storeInstall(bool on, QSettings& store)
{
    store.setValue(installKey(), on);
    // Writes the change out now instead of leaving it to QSettings' later automatic sync.
    store.sync();
}

} // namespace Lumivane::UpdateAutomation
