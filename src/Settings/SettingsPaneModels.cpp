#include "SettingsPaneModels.h"

#include "AboutPane.h"
#include "GeneralPane.h"

namespace Lumivane::SettingsPaneModels {

SettingsView::PaneModels make(Services services)
{
    return [services](SettingsPane pane, QObject* parent) -> PaneModel* {
        auto* view = qobject_cast<SettingsView*>(parent);
        if (!view)
            return nullptr;
        switch (pane) {
        case SettingsPane::general:
            return new GeneralPane(
                services.model, view->saved(), services.platform, services.lock, services.clock, view);
        case SettingsPane::about:
            return new AboutPane(services.model, view->saved(), view);
        case SettingsPane::displays:
        case SettingsPane::sound:
        case SettingsPane::keys:
        case SettingsPane::presets:
        case SettingsPane::schedules:
        case SettingsPane::log:
            break;
        }
        return nullptr;
    };
}

} // namespace Lumivane::SettingsPaneModels
