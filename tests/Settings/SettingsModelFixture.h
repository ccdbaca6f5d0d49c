#pragma once

#include "AppModel/AppModel.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/LogLock.h"
#include "LumivaneCore/Notifications.h"
#include "LumivaneCore/OwnerAuthenticator.h"
#include "Simulated/SimulatedOwnerCheck.h"
#include "Simulated/SimulatedPlatform.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace Lumivane::Testing {

// The model a Settings view draws: on the simulated machine, its files in a folder of the test's own,
// and the activity log behind an owner check the test answers.
class SettingsModelFixture : public testing::Test
{
protected:
    QTemporaryDir folder;
    // Before the model, which takes its files' places when made.
    const bool supportSet = qputenv("LUMIVANE_SUPPORT_DIR", folder.path().toUtf8());
    SimulatedPlatform platform;
    FlightRecorder recorder { platform.virtualClock(), folder.path() };
    ActivityLog activity { folder.filePath(QStringLiteral("activity.jsonl")) };
    Notifications notifications;
    SimulatedOwnerCheck check;
    LogLock lock { std::make_unique<OwnerAuthenticator>(check, LogLock::ownerActions()),
        platform.virtualClock(), recorder };
    AppModel model { platform, platform.virtualClock(),
        AppModel::Services { .recorder = &recorder,
            .activityLog = &activity,
            .logLock = &lock,
            .notifications = &notifications } };
};

} // namespace Lumivane::Testing
