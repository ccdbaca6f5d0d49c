/*
 * Checks that the switch for installing updates reads as off in an empty store and then follows
 * what is stored, true or false.
 */
#include "LumivaneCore/UpdateAutomation.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

TEST(UpdateAutomation, TheInstallSwitchIsOffUntilStored)
{
    QTemporaryDir folder;
    QSettings store(folder.filePath(QStringLiteral("preferences.conf")), QSettings::IniFormat);
    EXPECT_FALSE(UpdateAutomation::storedInstall(store));
    UpdateAutomation::storeInstall(true, store);
    EXPECT_TRUE(UpdateAutomation::storedInstall(store));
    // Reading the raw key through a second object pins its name, which a round trip through the
    // two functions would not.
    QSettings reread(folder.filePath(QStringLiteral("preferences.conf")), QSettings::IniFormat);
    EXPECT_TRUE(reread.value(QStringLiteral("InstallUpdatesAutomatically")).toBool());
    UpdateAutomation::storeInstall(false, store);
    EXPECT_FALSE(UpdateAutomation::storedInstall(store));
}

} // namespace
} // namespace Lumivane
