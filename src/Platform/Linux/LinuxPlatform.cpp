#include "LinuxPlatform.h"

namespace Lumivane {

LinuxPlatform::LinuxPlatform() = default;
LinuxPlatform::~LinuxPlatform() = default;

} // namespace Lumivane
