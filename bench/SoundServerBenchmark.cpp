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

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

using namespace Lumivane;

namespace {

// The simulated machine with the real sound client.
class WithPulse final : public Platform
{
public:
    WithPulse(SimulatedPlatform& simulated, AudioSystem& audio)
        : m_simulated(simulated)
        , m_audio(audio)
    { }

    Clock& clock() override { return m_simulated.clock(); }
    AVServiceDirectory& avServices() override { return m_simulated.avServices(); }
    DisplayList& displayList() override { return m_simulated.displayList(); }
    GammaTables& gammaTables() override { return m_simulated.gammaTables(); }
    Backlight& backlight() override { return m_simulated.backlight(); }
    LightSensor& lightSensor() override { return m_simulated.lightSensor(); }
    AudioSystem& audio() override { return m_audio; }
    Processes& processes() override { return m_simulated.processes(); }
    InputAccess& inputAccess() override { return m_simulated.inputAccess(); }
    LoginItemService& loginItems() override { return m_simulated.loginItems(); }
    SessionEvents& sessionEvents() override { return m_simulated.sessionEvents(); }
    KeyHelperLauncher& keyHelper() override { return m_simulated.keyHelper(); }
    PointerPosition& pointerPosition() override { return m_simulated.pointerPosition(); }
    GlobalHotKeys& hotKeys() override { return m_simulated.hotKeys(); }
    DarkModeSwitch& darkModeSwitch() override { return m_simulated.darkModeSwitch(); }
    Screens& screens() override { return m_simulated.screens(); }

private:
    SimulatedPlatform& m_simulated;
    AudioSystem& m_audio;
};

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
    WithPulse platform(simulated, audio);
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
