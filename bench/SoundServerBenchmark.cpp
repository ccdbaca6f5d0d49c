// Whole-process benchmark of what a sound server that does not answer costs the main thread: the app
// model over the real libpulse client, its server address taken by a socket that accepts connections and
// never answers, or one that hangs up on each. Measured on the main thread: the model's start and four
// panel openings (each asks for a fresh look at the sound devices), and the connection attempts the
// server saw meanwhile. Printed, never asserted.

#include "AppModel/AppModel.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/LogLock.h"
#include "LumivaneCore/Notifications.h"
#include "LumivaneCore/OwnerAuthenticator.h"
#include "Platform/Linux/PulseAudioSystem.h"
#include "Platform/Simulated/SimulatedOwnerCheck.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "common/SilentSocket.h"
#include "common/SimulatedPlatformWith.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

using namespace Lumivane;

namespace {

void pump(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void run(const char* what, SilentSocket::Taken taken)
{
    QTemporaryDir folder;
    qputenv("LUMIVANE_SUPPORT_DIR", folder.path().toUtf8());
    qputenv("PULSE_COOKIE", folder.filePath(QStringLiteral("cookie")).toUtf8());
    SilentSocket server(folder.filePath(QStringLiteral("native")), true, taken);
    SimulatedPlatform simulated(SimulatedPlatform::Time::systemTime);
    PulseAudioSystem::Options options;
    options.server = QStringLiteral("unix:") + folder.filePath(QStringLiteral("native"));
    PulseAudioSystem audio(options);
    Testing::SimulatedPlatformWith platform(simulated, { .audio = &audio });
    FlightRecorder recorder(platform.clock(), folder.path());
    ActivityLog activity(folder.filePath(QStringLiteral("activity.jsonl")));
    SimulatedOwnerCheck ownerCheck;
    LogLock lock(std::make_unique<OwnerAuthenticator>(ownerCheck, LogLock::ownerActions()), platform.clock(),
        recorder);
    Notifications notifications;

    QElapsedTimer timer;
    timer.start();
    auto model = std::make_unique<AppModel>(platform, platform.clock(),
        AppModel::Services { nullptr, &recorder, &activity, &lock, &notifications });
    const qint64 start = timer.elapsed();
    const int attemptsAtStart = server.accepted();
    std::printf("%s: model start blocked the main thread %lld ms\n", what, static_cast<long long>(start));
    for (int opening = 1; opening <= 4; ++opening) {
        const int before = server.accepted();
        timer.restart();
        model->refreshAudio();
        const qint64 blocked = timer.elapsed();
        // A user opens the panel about twice a second at most.
        pump(500);
        std::printf("%s: opening %d blocked the main thread %lld ms; connection attempts by then %d\n", what,
            opening, static_cast<long long>(blocked), server.accepted() - before);
    }
    std::printf(
        "%s: connection attempts in all %d (at start %d)\n", what, server.accepted(), attemptsAtStart);
    server.close();
    model.reset();
    qunsetenv("PULSE_COOKIE");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    run("server that never answers", SilentSocket::Taken::kept);
    run("server that hangs up", SilentSocket::Taken::hungUp);
    return 0;
}
