#pragma once

#include "SettingsView.h"

namespace Lumivane {

class ActivityLog;
class AppModel;
class Clock;
class LogLock;
class Platform;

// Makes the model of each Settings pane that keeps one, from what the application runs on.
namespace SettingsPaneModels {

struct Services
{
    AppModel& model;
    Platform& platform;
    LogLock& lock;
    Clock& clock;
    ActivityLog& activity;
};

// Everything in services must outlive the windows the models are made for.
SettingsView::PaneModels make(Services services);

} // namespace SettingsPaneModels

} // namespace Lumivane
