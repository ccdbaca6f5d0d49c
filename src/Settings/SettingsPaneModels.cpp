/*
 * Builds the function that makes a pane's model when given the pane and its parent. Each model
 * made here gets the view as its parent, which ties its lifetime to the view, and most also get
 * the view's toast. A null result means that the pane has no model or that the parent is not a
 * Settings view.
 */
#include "SettingsPaneModels.h"

#include "AboutPane.h"
#include "ActivityPane.h"
#include "AppModel/AppModel.h"
#include "DisplaysPane.h"
#include "GeneralPane.h"
#include "KeysPane.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/Notifications.h"
#include "SchedulesPane.h"

#include <QPointer>

namespace Lumivane::SettingsPaneModels {

SettingsView::PaneModels make(Services services)
{
    // Captured by value, since the parameter ends with make() while the returned function lives
    // on.
    return [services](SettingsPane pane, QObject* parent) -> PaneModel* {
        auto* view = qobject_cast<SettingsView*>(parent);
        if (!view)
            return nullptr;
        switch (pane) {
        case SettingsPane::general: {
            auto* general = new GeneralPane(
                services.model, view->saved(), services.platform, services.lock, services.clock, view);
            // An empty function is not passed on, so the pane keeps its own default.
            if (services.trayShown)
                general->setTrayShown(services.trayShown);
            QObject::connect(general, &GeneralPane::quitRequested, view, &SettingsView::quit);
            return general;
        }
        case SettingsPane::about:
            return new AboutPane(services.model, view->saved(), view);
        // The days to keep are looked up each time the pane is made. The QPointer turns null when
        // the view is destroyed, so a late call of the link does nothing.
        case SettingsPane::log:
            // Read on a worker; the log guards its file itself.
            return new ActivityPane(
                services.lock, services.activity, services.model.settings().displayLogKeepDays,
                [view = QPointer<SettingsView>(view)] {
                    if (view)
                        view->showPlace(SettingsPane::general, GeneralPane::privacyPlace());
                },
                {}, view);
        case SettingsPane::keys:
            // shared() is called only when the services bring no hub or recorder of their own.
            return new KeysPane(services.model, view->saved(), services.platform, services.clock,
                services.notifications ? *services.notifications : Notifications::shared(),
                services.recorder ? *services.recorder : FlightRecorder::shared(),
                KeysPane::Services { .conflicts = services.conflicts,
                    .toggleDarkMode = services.toggleDarkMode,
                    .inputAccessHelper = services.inputAccessHelper,
                    .copyText = services.copyText },
                view);
        case SettingsPane::displays:
            return new DisplaysPane(services.model, view->saved(), view);
        case SettingsPane::presets:
            return services.presets ? services.presets(*view) : nullptr;
        case SettingsPane::schedules:
            // The zone is spelled out only because the parent comes after it in the argument list.
            return new SchedulesPane(services.model, view->saved(),
                services.notifications ? *services.notifications : Notifications::shared(), services.clock,
                QTimeZone::systemTimeZone(), view);
        case SettingsPane::sound:
            break;
        }
        return nullptr;
    };
}

} // namespace Lumivane::SettingsPaneModels
