#pragma once

#include "InputAccessHelper.h"
#include "SettingsView.h"
#include "ShortcutConflict.h"

#include <functional>

namespace Lumivane {

class ActivityLog;
class AppModel;
class Clock;
class FlightRecorder;
class LogLock;
class Notifications;
class PaneModel;
class Platform;
class SettingsView;

// Makes the model of each Settings pane that keeps one, from what the application runs on.
namespace SettingsPaneModels {

struct Services
{
    AppModel& model;
    Platform& platform;
    LogLock& lock;
    Clock& clock;
    ActivityLog& activity;
    // The application's notification hub and diagnostics recorder; the process's own when not given.
    Notifications* notifications = nullptr;
    FlightRecorder* recorder = nullptr;
    // Who else uses a shortcut the Keys pane is about to store.
    ShortcutConflict::Sources conflicts = {};
    // Flips the desktop between light and dark.
    std::function<void()> toggleDarkMode = {};
    // The Keys pane's way to input access, and the clipboard for its commands.
    std::optional<InputAccessHelper> inputAccessHelper = {};
    std::function<void(const QString&)> copyText = {};
    // Makes the Presets pane's model for the view, which owns it; without it the pane has none.
    std::function<PaneModel*(SettingsView& view)> presets = {};
    // Whether the desktop shows a tray for the icon now; without it a tray is taken to be there.
    std::function<bool()> trayShown = {};
};

// Everything in services must outlive the windows the models are made for.
SettingsView::PaneModels make(Services services);

} // namespace SettingsPaneModels

} // namespace Lumivane
