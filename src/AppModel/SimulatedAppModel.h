#pragma once

#include "AppModel.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/LogLock.h"
#include "LumivaneCore/Notifications.h"
#include "Platform/Simulated/SimulatedOwnerCheck.h"

#include <QString>

namespace Lumivane {

class SimulatedPlatform;

// The application model on the simulated machine with the services it needs, each its own, for the
// tools that draw a view without the application.
struct SimulatedAppModel
{
    // The recorder writes into `supportFolder`; the activity log is the file `activityLog`.
    SimulatedAppModel(SimulatedPlatform& platform, const QString& supportFolder, const QString& activityLog);

    FlightRecorder recorder;
    ActivityLog activity;
    Notifications notifications;
    // Answers the log's owner checks as queued.
    SimulatedOwnerCheck check;
    LogLock lock;
    AppModel model;
};

} // namespace Lumivane
