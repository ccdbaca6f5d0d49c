#include "Platform.h"

#include "Linux/LinuxPlatform.h"
#include "Simulated/SimulatedPlatform.h"

#include <QByteArray>
#include <QtGlobal>

namespace Lumivane {

std::unique_ptr<Platform> Platform::create()
{
    if (qgetenv("LUMIVANE_PLATFORM") == "simulated")
        return std::make_unique<SimulatedPlatform>();
    return std::make_unique<LinuxPlatform>();
}

} // namespace Lumivane
