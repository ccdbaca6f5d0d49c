#include "Platform.h"

#include "Linux/LinuxPlatform.h"
#include "Simulated/SimulatedPlatform.h"
#include "Simulated/SimulatedScene.h"

#include <QByteArray>
#include <QtGlobal>

namespace Lumivane {

std::unique_ptr<Platform> Platform::create()
{
    if (qgetenv("LUMIVANE_PLATFORM") == "simulated") {
        // The scenario file named in LUMIVANE_SIMULATION, else the default scene.
        // A process runs on the machine's time; only tests drive the virtual clock.
        auto platform = std::make_unique<SimulatedPlatform>(SimulatedPlatform::Time::systemTime);
        if (const auto error = SimulatedScene::load(qEnvironmentVariable("LUMIVANE_SIMULATION"), *platform))
            qWarning("Simulated scene not set up: %s", qPrintable(*error));
        return platform;
    }
    return std::make_unique<LinuxPlatform>();
}

} // namespace Lumivane
