#pragma once

#include "Panel/PanelViewModel.h"

namespace Lumivane {

class AppModel;
class Platform;

// What the menu panel asks of the model beyond its rows and settings.
PanelHooks panelHooksFor(AppModel& model, Platform& platform);

} // namespace Lumivane
