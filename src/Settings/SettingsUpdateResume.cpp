#include "SettingsUpdateResume.h"

namespace Lumivane {

SettingsPane SettingsUpdateResume::pane()
{
    return stored();
}

void SettingsUpdateResume::setPane(SettingsPane pane)
{
    stored() = pane;
}

SettingsPane& SettingsUpdateResume::stored()
{
    static SettingsPane pane = SettingsPane::general;
    return pane;
}

} // namespace Lumivane
