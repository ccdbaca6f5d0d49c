#include "SimulatedPlatform.h"

namespace Lumivane {

SimulatedPlatform::SimulatedPlatform() = default;
SimulatedPlatform::~SimulatedPlatform() = default;

} // namespace Lumivane
