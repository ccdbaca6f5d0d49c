/*
 * Wires the simulated platform, the services and the model together. Members are built in the
 * header's order, so the recorder and the owner check exist before the lock, and the services
 * before the model that receives their addresses.
 */
#include "SimulatedAppModel.h"

#include "LumivaneCore/OwnerAuthenticator.h"
#include "Platform/Simulated/SimulatedPlatform.h"

namespace Lumivane {

SimulatedAppModel::SimulatedAppModel(
    SimulatedPlatform& platform, const QString& supportFolder, const QString& activityLog)
    : recorder(platform.clock(), supportFolder)
    , activity(activityLog)
    , lock(std::make_unique<OwnerAuthenticator>(check, LogLock::ownerActions()), platform.clock(), recorder)
    , model(platform, platform.clock(),
          AppModel::Services { .recorder = &recorder,
              .activityLog = &activity,
              .logLock = &lock,
              .notifications = &notifications })
{ }

} // namespace Lumivane
