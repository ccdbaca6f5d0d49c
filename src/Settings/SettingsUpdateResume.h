#pragma once

#include "AppModel/SettingsPane.h"

namespace Lumivane {

// The last Settings pane shown in this run, kept after the window closes, so that the window can come
// back on it after an update restarts the application.
class SettingsUpdateResume
{
public:
    // General until a Settings window has shown a pane.
    static SettingsPane pane();
    static void setPane(SettingsPane pane);

private:
    static SettingsPane& stored();
};

} // namespace Lumivane
