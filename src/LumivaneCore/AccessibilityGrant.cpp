/*
 * Checks for, asks for and helps the user give input access, leaving the system's side of it to
 * the platform's InputAccess and keeping no state of its own. A request runs in two steps: the
 * reset of an old record on a pool thread, then the prompt on the application's thread. Opening
 * the settings starts such a request when access is missing and goes on without waiting for it.
 */
#include "AccessibilityGrant.h"

#include "FlightRecorder.h"
#include "Platform/InputAccess.h"
#include "Platform/Platform.h"
#include "Platform/Processes.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

namespace Lumivane {

bool AccessibilityGrant::isGranted(Platform& platform)
{
    return platform.inputAccess().isGranted();
}

void AccessibilityGrant::request(Platform& platform)
{
    // The task holds the platform by reference, so the platform must outlive it.
    QThreadPool::globalInstance()->start([&platform] {
        clearStaleRow(platform);
        QCoreApplication* application = QCoreApplication::instance();
        // The application object can be gone by the time the reset ends, and the prompt then has
        // nowhere to be posted.
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application, [&platform] { platform.inputAccess().prompt(); }, Qt::QueuedConnection);
    });
}

void AccessibilityGrant::clearStaleRow(Platform& platform)
{
    InputAccess& access = platform.inputAccess();
    if (access.isGranted())
        return;
    const InputAccess::Reset reset = access.resetStaleRecord();
    QString status;
    switch (reset.outcome) {
    case InputAccess::Reset::Outcome::NothingKept:
        return;
    case InputAccess::Reset::Outcome::Finished:
        // The exit status is recorded, not judged: a reset that ends with 1 is logged as "1".
        status = QString::number(reset.exitStatus);
        break;
    case InputAccess::Reset::Outcome::CouldNotStart:
        status = QStringLiteral("could not run the reset tool");
        break;
    }
    FlightRecorder::shared().record(
        QStringLiteral("accessibility-row-cleared"), { { QStringLiteral("status"), status } });
}

void AccessibilityGrant::openSettings(Platform& platform)
{
    if (!isGranted(platform))
        request(platform);
    InputAccess& access = platform.inputAccess();
    // Opening nothing must not say nothing: the user still learns where the rule is.
    if (!access.open(settingsURL(platform)))
        access.showWhereToGrant();
}

QUrl AccessibilityGrant::settingsURL(Platform& platform)
{
    return platform.inputAccess().settingsUrl();
}

QString AccessibilityGrant::paneName()
{
    return QStringLiteral("70-lumivane-input.rules");
}

QString AccessibilityGrant::panePath()
{
    return QStringLiteral("/etc/udev/rules.d/") + paneName();
}

void AccessibilityGrant::relaunch(Platform& platform)
{
    using namespace std::chrono_literals;
    // The new start is arranged before the quit is requested, as it waits on this process's id.
    Processes& processes = platform.processes();
    // The program is started directly with its path as its own argument: no shell ever reads the path.
    processes.startAfterExit(QCoreApplication::applicationFilePath(), QCoreApplication::applicationPid(), 1s);
    FlightRecorder::shared().record(
        QStringLiteral("relaunching"), { { QStringLiteral("reason"), QStringLiteral("accessibility") } });
    processes.quitApplication();
}

} // namespace Lumivane
